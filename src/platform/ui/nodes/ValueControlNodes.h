#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/nodes/InteractiveNode.h"

#include <functional>
#include <string>

namespace orvane::platform::ui {

class ToggleNode final : public NodeBase<ToggleNode, InteractiveNode> {
public:
    bool runsProgramCode() const override { return true; }
    ToggleNode(NodePtr label, Binding<bool> isOn);
    const char* kindName() const override { return "Toggle"; }
    bool isOn() const { return isOn_.get(); }

    bool acceptsPress() const override { return true; }
    void pressEnded(ViewGraph& graph, const PointerInput& input) override;
    bool isFocusable() const override { return true; }
    bool keyDown(ViewGraph& graph, const KeyEvent& event) override;
    bool activate(ViewGraph& graph) override;

protected:
    void resolveContent(ResolveContext& context) override;

private:
    // What its body was last made for: the same again takes the same body, so the label below
    // keeps what it measured.
    struct Shown {
        bool on, ring, pressed;
        Paint tint;
        ToggleStyle style;
        ControlSize controlSize;
        bool labelsHidden, isEnabled;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;
    NodePtr label_;
    Binding<bool> isOn_;
};

class StepperNode final : public NodeBase<StepperNode, InteractiveNode> {
public:
    bool runsProgramCode() const override { return true; }
    StepperNode(std::string title, std::function<void()> increment, std::function<void()> decrement, bool canIncrement, bool canDecrement);
    const char* kindName() const override { return "Stepper"; }

    bool acceptsPress() const override { return true; }
    void pressEnded(ViewGraph& graph, const PointerInput& input) override;
    bool isFocusable() const override { return true; }
    bool keyDown(ViewGraph& graph, const KeyEvent& event) override;
    bool adjust(ViewGraph& graph, AccessibilityAdjustment adjustment) override;
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    // The focus ring reaches past the arrows at the frame's edge.
    Rect drawExtent() const override;
    Node* hitTest(Point point) override;

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    Rect arrows() const;
    // Which arrow a point is on: +1 up, -1 down, 0 neither.
    int arrowAt(Point p) const;
    // The arrow held down now, as `arrowAt` tells it.
    int pressedArrow() const;
    bool step(ViewGraph& graph, int direction);
    std::string title_;
    std::function<void()> increment_, decrement_;
    bool canIncrement_, canDecrement_;
};

class SliderNode final : public NodeBase<SliderNode, InteractiveNode> {
public:
    bool runsProgramCode() const override { return true; }
    SliderNode(Binding<double> value, double lower, double upper, std::function<void(bool)> onEditingChanged);
    const char* kindName() const override { return "Slider"; }
    // The value as a fraction of the range (0…1).
    double fraction() const;

    bool acceptsPress() const override { return isEnabled(); }
    double dragThreshold() const override { return 0; }
    void pressBegan(ViewGraph& graph, const PointerInput& input) override;
    void dragChanged(ViewGraph& graph, const PointerInput& input) override;
    void pressEnded(ViewGraph& graph, const PointerInput& input) override;
    void pressCancelled(ViewGraph& graph) override;
    bool isFocusable() const override { return true; }
    bool keyDown(ViewGraph& graph, const KeyEvent& event) override;
    bool adjust(ViewGraph& graph, AccessibilityAdjustment adjustment) override;
    // `percent` of the track, as its accessible range counts it.
    bool setValue(ViewGraph& graph, double percent) override;
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    Rect drawExtent() const override;
    Node* hitTest(Point point) override { return frame().contains(point) ? this : nullptr; }

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;

private:
    double knobSize() const;
    void set(ViewGraph& graph, double fraction);
    Binding<double> value_;
    double lower_, upper_;
    std::function<void(bool)> onEditingChanged_;
    // The percentage this node last announced itself; any other value was given by its owner.
    std::string ownValue_;
};

} // namespace orvane::platform::ui

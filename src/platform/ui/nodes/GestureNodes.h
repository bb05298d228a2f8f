#pragma once

#include "platform/ui/CursorStack.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/KeyboardShortcut.h"
#include "platform/ui/nodes/InteractiveNode.h"

#include <functional>

namespace orvane::platform::ui {

// `.onTapGesture`: a click released over the view (the `count`-th click of a multiple click).
// `.onSpatialTap`: the same, told where (in the view's own coordinates).
class TapGestureNode final : public NodeBase<TapGestureNode, InteractiveNode> {
public:
    bool runsProgramCode() const override { return true; }
    TapGestureNode(NodePtr child, std::function<void()> action, int count);
    TapGestureNode(NodePtr child, std::function<void(Point)> action, int count);
    const char* kindName() const override { return "TapGesture"; }
    bool acceptsPress() const override { return isEnabled(); }
    void pressEnded(ViewGraph&, const PointerInput& input) override;
    bool activate(ViewGraph&) override;

private:
    std::function<void()> action_;
    std::function<void(Point)> spatialAction_;
    int count_;
};

// `.gesture(DragGesture{…})`.
class DragGestureNode final : public NodeBase<DragGestureNode, InteractiveNode> {
public:
    bool runsProgramCode() const override { return true; }
    DragGestureNode(NodePtr child, DragGesture gesture) : NodeBase(std::move(child)), gesture_(std::move(gesture)) {}
    const char* kindName() const override { return "DragGesture"; }
    bool acceptsPress() const override { return isEnabled(); }
    double dragThreshold() const override;
    void dragChanged(ViewGraph&, const PointerInput& input) override;
    void pressEnded(ViewGraph&, const PointerInput& input) override;

private:
    DragGesture gesture_;
};

// `.trackingPointer`: the press from the start, in screen space, moves included.
class PointerTrackingNode final : public NodeBase<PointerTrackingNode, InteractiveNode> {
public:
    bool runsProgramCode() const override { return true; }
    bool pressRunsProgramCode() const override { return true; }
    PointerTrackingNode(NodePtr child, PointerTracking tracking) : NodeBase(std::move(child)), tracking_(std::move(tracking)) {}
    const char* kindName() const override { return "PointerTracking"; }
    bool acceptsPress() const override { return isEnabled(); }
    // A drag from the press on, so that every move is this node's.
    double dragThreshold() const override { return 0; }
    void pressBegan(ViewGraph&, const PointerInput& input) override;
    void dragChanged(ViewGraph&, const PointerInput& input) override;
    void pressEnded(ViewGraph&, const PointerInput& input) override;
    void pressCancelled(ViewGraph&) override;

protected:
    void resolveContent(ResolveContext& context) override;

private:
    PointerTracking tracking_;
    // The press's first report is the press itself, not a move.
    bool pressReported_ = false;
};

// `.onHover`: told when the pointer enters and leaves what the view draws.
class HoverNode final : public NodeBase<HoverNode, InteractiveNode> {
public:
    HoverNode(NodePtr child, std::function<void(bool)> action) : NodeBase(std::move(child)), action_(std::move(action)) {}
    const char* kindName() const override { return "Hover"; }
    bool tracksHover() const override { return true; }
    void hoverChanged(ViewGraph&, bool inside) override;

private:
    std::function<void(bool)> action_;
};

// `.onContinuousHover`: every position of the pointer over what the view draws, then `ended`.
class ContinuousHoverNode final : public NodeBase<ContinuousHoverNode, InteractiveNode> {
public:
    ContinuousHoverNode(NodePtr child, std::function<void(const HoverPhase&)> action)
        : NodeBase(std::move(child)), action_(std::move(action)) {}
    const char* kindName() const override { return "ContinuousHover"; }
    bool tracksHover() const override { return true; }
    void hoverChanged(ViewGraph&, bool inside) override;
    void hoverMoved(ViewGraph&, Point location) override;

private:
    std::function<void(const HoverPhase&)> action_;
};

// `.cursor`: pushes a pointer shape while hovered; pops it on leaving or when the view goes.
class CursorNode final : public NodeBase<CursorNode, InteractiveNode> {
public:
    CursorNode(NodePtr child, PointerShape cursor) : NodeBase(std::move(child)), cursor_(cursor) {}
    const char* kindName() const override { return "Cursor"; }
    bool tracksHover() const override { return true; }
    void hoverChanged(ViewGraph& graph, bool inside) override;

protected:
    void resolveContent(ResolveContext& context) override;

private:
    PointerShape cursor_;
};

// `.onWindowEvent`: sees key events and pointer presses before the views.
class WindowEventMonitorNode final : public NodeBase<WindowEventMonitorNode, InteractiveNode> {
public:
    WindowEventMonitorNode(NodePtr child, std::function<void(const WindowEvent&)> monitor)
        : NodeBase(std::move(child)), monitor_(std::move(monitor)) {}
    const char* kindName() const override { return "WindowEventMonitor"; }
    void see(const WindowEvent& event) const {
        if (monitor_) monitor_(event);
    }

private:
    std::function<void(const WindowEvent&)> monitor_;
};

// `.keyboardShortcut`: the graph presses the control below when the keys are typed.
class KeyboardShortcutNode final : public NodeBase<KeyboardShortcutNode, InteractiveNode> {
public:
    KeyboardShortcutNode(NodePtr child, KeyboardShortcut shortcut) : NodeBase(std::move(child)), shortcut_(shortcut) {}
    const char* kindName() const override { return "KeyboardShortcut"; }
    const KeyboardShortcut& shortcut() const { return shortcut_; }

private:
    KeyboardShortcut shortcut_;
};

// `.focusable`: any view as a stop of Tab traversal.
class FocusableNode final : public NodeBase<FocusableNode, InteractiveNode> {
public:
    FocusableNode(NodePtr child, bool focusable) : NodeBase(std::move(child)), focusable_(focusable) {}
    const char* kindName() const override { return "Focusable"; }
    bool isFocusable() const override { return focusable_; }

private:
    bool focusable_;
};

// `.prefersDefaultFocus`: the control below is where the focus lands when it must go nearby.
class DefaultFocusNode final : public NodeBase<DefaultFocusNode, InteractiveNode> {
public:
    explicit DefaultFocusNode(NodePtr child) : NodeBase(std::move(child)) {}
    const char* kindName() const override { return "DefaultFocus"; }
};

// `.focused(binding…)`: ties a binding to whether the first focusable view below holds focus.
class FocusBindingNode final : public NodeBase<FocusBindingNode, InteractiveNode> {
public:
    FocusBindingNode(NodePtr child, std::function<bool()> wants, std::function<void(bool)> set)
        : NodeBase(std::move(child)), wants_(std::move(wants)), set_(std::move(set)) {}
    const char* kindName() const override { return "FocusBinding"; }
    bool isFollowedAfterUpdates() const override { return true; }
    // The binding says this view should hold focus.
    bool wantsFocus() const { return wants_ && wants_(); }
    // Writes the truth into the binding (an enum binding is only cleared while it names this view).
    void setFocused(bool focused) const {
        if (set_) set_(focused);
    }

private:
    std::function<bool()> wants_;
    std::function<void(bool)> set_;
};

// `.onKeyPress`, `.onMoveCommand`, `.onExitCommand`: keys the focused control left.
class KeyHandlerNode final : public NodeBase<KeyHandlerNode, InteractiveNode> {
public:
    KeyHandlerNode(NodePtr child, std::function<bool(const KeyEvent&)> handler) : NodeBase(std::move(child)), handler_(std::move(handler)) {}
    const char* kindName() const override { return "KeyHandler"; }
    bool handleKey(ViewGraph&, const KeyEvent& event) override;

private:
    std::function<bool(const KeyEvent&)> handler_;
};

// `.onKeyPreview`: keys for the focused control below, before it sees them.
class KeyPreviewNode final : public NodeBase<KeyPreviewNode, InteractiveNode> {
public:
    KeyPreviewNode(NodePtr child, std::function<bool(const KeyEvent&)> handler) : NodeBase(std::move(child)), handler_(std::move(handler)) {}
    const char* kindName() const override { return "KeyPreview"; }
    bool preview(const KeyEvent& event) const { return handler_ && handler_(event); }

private:
    std::function<bool(const KeyEvent&)> handler_;
};

// `.onSubmit`: Return in a text field below.
class SubmitNode final : public NodeBase<SubmitNode, InteractiveNode> {
public:
    SubmitNode(NodePtr child, std::function<void()> action) : NodeBase(std::move(child)), action_(std::move(action)) {}
    const char* kindName() const override { return "Submit"; }
    void submit() const {
        if (action_) action_();
    }
    // Runs every submit action above `from`, nearest first.
    static void submitFrom(const Node& from);

private:
    std::function<void()> action_;
};

} // namespace orvane::platform::ui

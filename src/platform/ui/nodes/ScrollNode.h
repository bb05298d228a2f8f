#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/nodes/InteractiveNode.h"

namespace orvane::platform::ui {

class ScrollNode final : public NodeBase<ScrollNode, InteractiveNode> {
public:
    // Automatic indicators stay this long after the last scroll, the last part of it fading.
    static constexpr double indicatorLinger = 1.2;
    static constexpr double indicatorFade = 0.3;

    // `fillsView` (vertical only): content shorter than the view is offered the view's height.
    ScrollNode(NodePtr content, bool horizontal, bool vertical, bool fillsView = false);
    const char* kindName() const override { return "ScrollView"; }

    // The offset shown now (content point at the view's top-leading corner).
    Point offset() const { return shown_; }
    Size contentSize() const { return contentSize_; }
    bool scrollBy(ViewGraph& graph, double dx, double dy) override;
    // Page Up and Page Down move a page, Home and End to either end; false when it cannot move so.
    bool handleKey(ViewGraph& graph, const KeyEvent& event) override;
    // Scrolls so that `target` (root coordinates, a view below) sits at `anchor` of the view.
    void scrollTo(ViewGraph& graph, const Rect& target, std::optional<UnitPoint> anchor, const std::optional<Animation>& animation);

    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    // The indicators fade on their own, over the content.
    std::optional<Overlay> overlay() const override;
    bool drawsSubtree() const override { return true; }
    Node* hitTest(Point point) override;

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    // The filling view's content size, and the proposal to place it with, in `inner`.
    Size fillingContentSize(Node& content, const Rect& frame, ProposedSize& inner);
    Point maxOffset() const;
    Point clamp(Point offset) const;
    void setOffset(ViewGraph& graph, Point offset, const std::optional<Animation>& animation);
    std::uint64_t animationKey() const;

    bool horizontal_, vertical_;
    bool fillsView_;
    // The view it was resolved under.
    std::uint64_t scope_ = 0;
    Size contentSize_;
    Point shown_;
    double indicatorAlpha_ = 0;
    // Its frame when it last placed its content: lazy lists inside build what it shows.
    std::optional<Rect> viewport_;
};

// Builds its content with a proxy bound to its identity.
class ScrollReaderNode final : public NodeBase<ScrollReaderNode> {
public:
    explicit ScrollReaderNode(std::function<View(ScrollViewProxy)> content) : content_(std::move(content)) {}
    NodeKind kind() const override { return NodeKind::modifier; }
    const char* kindName() const override { return "ScrollViewReader"; }

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override { return children_.front()->sizeThatFits(proposal); }
    void placeContent(const Rect& frame, ProposedSize proposal) override { children_.front()->place(frame, proposal); }

private:
    std::function<View(ScrollViewProxy)> content_;
    // The graph and identity its content was built for: the same reader at the same place shows
    // the same content, like any view whose body need not run again.
    const void* builtIn_ = nullptr;
    std::optional<std::uint64_t> builtFor_;
};

} // namespace orvane::platform::ui

/*
 * Holds three view nodes whose content comes late: a canvas paints through a stored callback, a
 * geometry reader gets its views from a callback while it is placed, and a fitting container holds
 * several children but shows one. They hook into the layout, drawing and hit-testing calls of the
 * shared node base. The chosen child stays in its node after layout, and the draw signature reads
 * it from there.
 */
#pragma once

#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>

namespace orvane::platform::ui {

class CanvasNode final : public NodeBase<CanvasNode> {
public:
    CanvasNode(std::function<void(DrawContext&, Size)> draw, std::shared_ptr<CanvasRedrawRequest> redraw, std::optional<std::uint64_t> contentKey)
        : draw_(std::move(draw)), redraw_(std::move(redraw)), contentKey_(contentKey) {}
    NodeKind kind() const override { return NodeKind::canvas; }
    const char* kindName() const override { return "Canvas"; }
    void draw(DrawContext& context) const override;
    // Equal keys in the same frame count as the same drawing, so the key must change whenever the
    // callback would paint something else. With no key, a shadow around the canvas renders it
    // again to compare its pixels.
    std::optional<std::uint64_t> drawSignature() const override { return contentKey_; }
    // Takes hits over the whole frame, including spots the callback left unpainted.
    Node* hitTest(Point point) override { return frame().contains(point) ? this : nullptr; }
    // The same object across builds means the same drawing source (a kept scene, say).
    const std::shared_ptr<CanvasRedrawRequest>& redrawRequest() const { return redraw_; }

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    std::function<void(DrawContext&, Size)> draw_;
    std::shared_ptr<CanvasRedrawRequest> redraw_;
    std::optional<std::uint64_t> contentKey_;
    // Not owned: the node never deletes it.
    detail::GraphState* graph_ = nullptr;
};

class GeometryReaderNode final : public NodeBase<GeometryReaderNode> {
public:
    explicit GeometryReaderNode(std::function<View(const GeometryProxy&)> content) : content_(std::move(content)) {}
    NodeKind kind() const override { return NodeKind::geometryReader; }
    const char* kindName() const override { return "GeometryReader"; }
    // Its content is built while it is placed, from its frame: built anew whenever it is resolved
    // (which lets go of the content) or placed elsewhere, and kept while it stands where it was.

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    std::function<View(const GeometryProxy&)> content_;
    detail::GraphState* graph_ = nullptr;
    std::uint64_t scope_ = 0;
};

class ViewThatFitsNode final : public NodeBase<ViewThatFitsNode> {
public:
    ViewThatFitsNode(std::vector<NodePtr> children, bool horizontal, bool vertical);
    NodeKind kind() const override { return NodeKind::viewThatFits; }
    const char* kindName() const override { return "ViewThatFits"; }
    bool isEmpty() const override { return children_.empty(); }
    // The child shown after the last layout.
    Node* chosen() const { return chosen_; }
    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override;
    void draw(DrawContext& context) const override;
    // Built from the identity of the child shown, so switching from one child to another changes
    // the signature although the list of children is the same; 0 stands for no choice yet.
    std::optional<std::uint64_t> drawSignature() const override { return chosen_ ? chosen_->identity() : 0; }
    Node* hitTest(Point point) override;

protected:
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    Node* choose(ProposedSize proposal);
    bool horizontal_, vertical_;
    // Null until a child is chosen, so readers must check it first.
    Node* chosen_ = nullptr;
};

} // namespace orvane::platform::ui

/*
 * Implements three nodes whose content depends on the space they get, and the functions that make
 * views of them. The canvas runs a drawing closure in its own coordinates, the geometry reader
 * builds its child from its final frame, and the third node shows the first child that fits.
 * Resolving has to come before placing: it stores the graph that the first two need in
 * placeContent.
 */
#include "platform/ui/nodes/CustomNodes.h"

#include "platform/ui/Grid.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"

#include <cairo.h>

#include <cmath>

namespace orvane::platform::ui {

void CanvasNode::resolveContent(ResolveContext& context) {
    graph_ = &context.graph();
    Node::resolveContent(context);
}

Size CanvasNode::measure(ProposedSize p) { return p.replacingUnspecified({10, 10}); }

void CanvasNode::placeContent(const Rect& frame, ProposedSize proposal) {
    Node::placeContent(frame, proposal);
    if (!redraw_ || !graph_) return;
    // The request follows the canvas to wherever the last layout put it.
    redraw_->request_ = [request = graph_->displayRequest(), frame](std::optional<Rect> area) {
        // The request is held weakly, so a redraw asked for after its owner is gone does nothing.
        auto call = request.lock();
        if (!call) return;
        if (!area) return (*call)(frame);
        // The area is local to the canvas and is cut to its frame: with a frame at (100, 50) sized
        // 200 by 100, an area at (190, 0) sized 20 by 10 becomes (290, 50) sized 10 by 10.
        Rect part = Rect(frame.x + area->x, frame.y + area->y, area->width, area->height).intersection(frame);
        if (!part.isEmpty()) (*call)(part);
    };
}

void CanvasNode::draw(DrawContext& context) const {
    if (!draw_) return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_translate(cr, frame().x, frame().y);
    context.beginTransform();
    draw_(context, frame().size());
    context.endTransform();
    cairo_restore(cr);
}

void GeometryReaderNode::resolveContent(ResolveContext& context) {
    graph_ = &context.graph();
    // Kept because the content is made later, during placement, when this scope is no longer the
    // current one.
    scope_ = graph_->currentScope();
    children_.clear();
}

Size GeometryReaderNode::measure(ProposedSize p) { return p.replacingUnspecified({10, 10}); }

void GeometryReaderNode::placeContent(const Rect& frame, ProposedSize) {
    // Each placement builds the content anew, as the closure may answer differently for another
    // frame.
    children_.clear();
    if (!content_ || !graph_) return;
    View content = content_(GeometryProxy{frame.size(), frame});
    ResolveContext context(*graph_, sharedEnvironment(), identity());
    // What the content makes belongs to the view the reader was resolved under.
    const std::uint64_t outer = graph_->enterScope(scope_);
    children_.push_back(context.resolveChild(*this, content.node(), 0));
    graph_->leaveScope(outer);
    Node& child = *children_.front();
    ProposedSize offer(frame.size());
    Size size = child.sizeThatFits(offer);
    child.place(Rect(frame.x, frame.y, size.width, size.height), offer);
}

ViewThatFitsNode::ViewThatFitsNode(std::vector<NodePtr> children, bool horizontal, bool vertical)
    : horizontal_(horizontal), vertical_(vertical) {
    children_ = std::move(children);
}

Node* ViewThatFitsNode::choose(ProposedSize p) {
    for (auto& child : children_) {
        // A checked axis is left open to learn the child's ideal length. With 100 wide on offer
        // and ideal widths of 140 and 90, the second child is chosen; if none fits, the last one
        // is.
        ProposedSize ideal(horizontal_ ? std::nullopt : p.width, vertical_ ? std::nullopt : p.height);
        Size s = child->sizeThatFits(ideal);
        bool fitsW = !horizontal_ || !p.width || s.width <= *p.width + 0.001;
        bool fitsH = !vertical_ || !p.height || s.height <= *p.height + 0.001;
        if (fitsW && fitsH) return child.get();
    }
    return children_.empty() ? nullptr : children_.back().get();
}

Size ViewThatFitsNode::measure(ProposedSize p) {
    Node* c = choose(p);
    return c ? c->sizeThatFits(p) : Size{};
}

void ViewThatFitsNode::placeContent(const Rect& frame, ProposedSize p) {
    // Remembered for draw and hitTest, so both use the child that was placed.
    chosen_ = choose(p);
    for (auto& child : children_) {
        if (child.get() == chosen_) child->place(frame, p);
        else child->place(Rect{frame.x, frame.y, 0, 0}, ProposedSize::zero());
    }
}

std::optional<double> ViewThatFitsNode::explicitGuide(VerticalAlignment a, Size s) {
    // Chosen afresh from the given size, since a guide may be asked for before placement has set
    // chosen_.
    Node* c = choose(ProposedSize(s));
    return c ? c->explicitGuide(a, s) : std::nullopt;
}

void ViewThatFitsNode::draw(DrawContext& context) const {
    if (chosen_) context.drawNode(*chosen_);
}

Node* ViewThatFitsNode::hitTest(Point point) { return chosen_ ? chosen_->hitTest(point) : nullptr; }

View Canvas(std::function<void(DrawContext&, Size)> draw, std::shared_ptr<CanvasRedrawRequest> redraw, std::optional<std::uint64_t> contentKey) {
    return View(std::make_shared<CanvasNode>(std::move(draw), std::move(redraw), contentKey));
}

View GeometryReader(std::function<View(const GeometryProxy&)> content) {
    return View(std::make_shared<GeometryReaderNode>(std::move(content)));
}

View ViewThatFits(ViewList children, bool horizontal, bool vertical) {
    std::vector<NodePtr> nodes;
    for (auto& v : children.views()) nodes.push_back(v.node());
    return View(std::make_shared<ViewThatFitsNode>(std::move(nodes), horizontal, vertical));
}

} // namespace orvane::platform::ui

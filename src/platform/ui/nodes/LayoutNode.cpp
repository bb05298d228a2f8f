/*
 * Lets a `Layout` object size and position child nodes without touching them directly. The layout
 * works on subviews that write into a temporary array of placements, and only `placeContent` turns
 * those records into real placements. Measuring and baseline queries use arrays of their own, so
 * they leave the children where they are.
 */
#include "platform/ui/nodes/LayoutNode.h"

#include "platform/ui/ResolveContext.h"

#include <algorithm>

namespace orvane::platform::ui {

void LayoutSubview::place(Point position, UnitPoint anchor, ProposedSize proposal) const {
    Size size = node_->sizeThatFits(proposal);
    // The anchor is the fraction of the size that lands on the position: a 40 by 20 view put at
    // (100, 50) with anchor (0.5, 0.5) starts at (80, 40).
    placement_->frame = Rect(position.x - anchor.x * size.width, position.y - anchor.y * size.height, size.width, size.height);
    placement_->proposal = proposal;
    placement_->placed = true;
}

LayoutNode::LayoutNode(std::shared_ptr<Layout> layout, std::vector<NodePtr> children) : layout_(std::move(layout)) {
    children_ = std::move(children);
}

void LayoutNode::resolveContent(ResolveContext& context) {
    ResolveContext inner = context.withStackAxis(layout_->axis());
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i] = inner.resolveChild(*this, children_[i], i);
}

LayoutSubviews LayoutNode::subviews(std::vector<LayoutSubview::Placement>& placements) const {
    // Sized in full before subviews are made, since each one refers to an element; the array must
    // not grow and must outlive them.
    placements.assign(children_.size(), {});
    LayoutSubviews result;
    result.reserve(children_.size());
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]->isEmpty()) result.emplace_back(*children_[i], placements[i]);
    // Empty children get no subview but keep their slot, so with the second of three empty, the
    // layout sees two views and the last still writes to slot 2.
    return result;
}

Size LayoutNode::measure(ProposedSize proposal) {
    std::vector<LayoutSubview::Placement> placements;
    return layout_->sizeThatFits(proposal, subviews(placements));
}

void LayoutNode::placeContent(const Rect& frame, ProposedSize proposal) {
    std::vector<LayoutSubview::Placement> placements;
    layout_->placeSubviews(frame, proposal, subviews(placements));
    // Children the layout skipped are still placed, at zero size in the centre, so none keeps a
    // frame from an earlier pass.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        auto& p = placements[i];
        if (p.placed)
            children_[i]->place(p.frame, p.proposal);
        else
            children_[i]->place(Rect{frame.midX(), frame.midY(), 0, 0}, ProposedSize::zero());
    }
}

std::optional<double> LayoutNode::explicitGuide(VerticalAlignment a, Size s) {
    if (a != VerticalAlignment::firstTextBaseline && a != VerticalAlignment::lastTextBaseline) return std::nullopt;
    std::vector<LayoutSubview::Placement> placements;
    auto views = subviews(placements);
    // A trial run at the origin, so the frames it records are already relative to this node's top.
    layout_->placeSubviews(Rect(0, 0, s.width, s.height), ProposedSize(s), views);
    std::optional<double> result;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        auto& p = placements[i];
        if (!p.placed) continue;
        auto g = children_[i]->explicitGuide(a, p.frame.size());
        if (!g) continue;
        // The child's guide is relative to its own top: a frame at y 30 with a guide of 12 gives
        // 42.
        double y = p.frame.y + *g;
        if (!result) result = y;
        else result = a == VerticalAlignment::firstTextBaseline ? std::min(*result, y) : std::max(*result, y);
    }
    return result;
}

View CustomLayout(std::shared_ptr<Layout> layout, ViewList children) {
    std::vector<NodePtr> nodes;
    for (auto& v : children.views()) nodes.push_back(v.node());
    return View(std::make_shared<LayoutNode>(std::move(layout), std::move(nodes)));
}

} // namespace orvane::platform::ui

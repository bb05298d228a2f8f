#pragma once

#include "platform/ui/Node.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvane::platform::ui {

// One child as a layout sees it: it can be asked for sizes and guides, and placed once.
class LayoutSubview {
public:
    struct Placement {
        Rect frame;
        ProposedSize proposal;
        bool placed = false;
    };

    LayoutSubview(Node& node, Placement& placement) : node_(&node), placement_(&placement) {}

    Size sizeThatFits(ProposedSize proposal) const { return node_->sizeThatFits(proposal); }
    ViewDimensions dimensions(ProposedSize proposal) const { return {node_->sizeThatFits(proposal), node_}; }
    // Places the child with `anchor` (a unit point of the child) at `position`, at the size it
    // chooses for `proposal`.
    void place(Point position, UnitPoint anchor, ProposedSize proposal) const;
    double priority() const { return node_->effectiveLayoutPriority(); }
    bool isSpacer() const { return node_->isSpacer(); }
    Node& node() const { return *node_; }

private:
    Node* node_;
    Placement* placement_;
};

using LayoutSubviews = std::vector<LayoutSubview>;

// A container's rule for sizing and placing its children: the protocol the stacks, grids and
// flow use, open for custom layouts. Empty children are left out of `subviews`.
class Layout {
public:
    virtual ~Layout() = default;
    virtual Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) = 0;
    virtual void placeSubviews(const Rect& bounds, ProposedSize proposal, const LayoutSubviews& subviews) = 0;
    // The direction spacers and dividers among the children follow (none: they expand both ways).
    virtual std::optional<Axis> axis() const { return std::nullopt; }
    virtual const char* name() const { return "Layout"; }
};

View CustomLayout(std::shared_ptr<Layout> layout, ViewList children);

} // namespace orvane::platform::ui

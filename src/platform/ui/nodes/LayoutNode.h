#pragma once

#include "platform/ui/Layout.h"
#include "platform/ui/Node.h"

#include <memory>
#include <vector>

namespace orvane::platform::ui {

// A container whose children are sized and placed by a Layout.
class LayoutNode final : public NodeBase<LayoutNode> {
public:
    LayoutNode(std::shared_ptr<Layout> layout, std::vector<NodePtr> children);
    NodeKind kind() const override { return NodeKind::layout; }
    const char* kindName() const override { return layout_->name(); }
    Layout& layout() const { return *layout_; }

    // Baselines come from the children: the first is the highest child baseline, the last the
    // lowest.
    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override;

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    LayoutSubviews subviews(std::vector<LayoutSubview::Placement>& placements) const;
    std::shared_ptr<Layout> layout_;
};

} // namespace orvane::platform::ui

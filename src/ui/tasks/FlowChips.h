#pragma once

// Chips side by side, wrapping onto another row when the width runs out, like words in a
// paragraph: the rows of task-list chips. It does not know what the chips show.
//
// Every chip keeps its ideal size: a chip is never split or shrunk, so one wider than the width
// fills a row alone and overflows it. A chip that fits exactly stays on its row. Rows start at
// the leading edge and each chip is centred vertically on its row. `spacing` separates the chips
// of a row and the rows from one another. Nothing is kept between layout passes.

#include "platform/ui/Layout.h"
#include "platform/ui/View.h"

namespace orvane {

class FlowChips final : public platform::ui::Layout {
public:
    explicit FlowChips(double spacing) : spacing(spacing) {}

    double spacing;

    // The proposed width, whatever the rows need (the widest row with the width left open, which
    // keeps all chips on one row); the rows' heights and the spacing between them.
    platform::ui::Size sizeThatFits(platform::ui::ProposedSize proposal, const platform::ui::LayoutSubviews& subviews) override;
    // Rows broken at the width of `bounds`, not of the proposal.
    void placeSubviews(const platform::ui::Rect& bounds, platform::ui::ProposedSize proposal,
                       const platform::ui::LayoutSubviews& subviews) override;
    const char* name() const override { return "FlowChips"; }

    // The chips laid out by this flow.
    platform::ui::View operator()(platform::ui::ViewList chips) const;

private:
    struct Row {
        std::vector<std::size_t> indices;
        double width = 0;
        double height = 0;
    };
    std::vector<Row> rows(const platform::ui::LayoutSubviews& subviews, double maximumWidth) const;
};

} // namespace orvane

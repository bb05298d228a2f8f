/*
 * Breaks chips into rows and places them. Measuring and placing both call the same row builder, so
 * they agree whenever the widths they get are equal. A spacing that is not finite counts as zero
 * in all three methods, which keeps NaN and infinity out of the sums.
 */
#include "ui/tasks/FlowChips.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace orvane {

using namespace platform::ui;

std::vector<FlowChips::Row> FlowChips::rows(const LayoutSubviews& subviews, double maximumWidth) const {
    const double gap = std::isfinite(spacing) ? spacing : 0;
    std::vector<Row> rows;
    Row current;
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        Size chip = subviews[i].sizeThatFits(ProposedSize::unspecified());
        double candidate = current.indices.empty() ? chip.width : current.width + gap + chip.width;
        // With spacing 6 and width 100, chips of 40 and 50 make 96 and share a row; another of 20
        // would make 122 and starts the next. The check for an empty row keeps a too-wide first
        // chip from leaving a blank row before it.
        if (!current.indices.empty() && maximumWidth < candidate) {
            rows.push_back(std::move(current));
            current = Row{{i}, chip.width, chip.height};
            continue;
        }
        current.indices.push_back(i);
        current.width = candidate;
        current.height = std::max(current.height, chip.height);
    }
    if (!current.indices.empty()) rows.push_back(std::move(current));
    return rows;
}

Size FlowChips::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) {
    const double gap = std::isfinite(spacing) ? spacing : 0;
    auto list = rows(subviews, proposal.width.value_or(infinity));
    double widest = 0, height = 0;
    for (const Row& row : list) {
        widest = std::max(widest, row.width);
        height += row.height;
    }
    // Guarded because the size is unsigned: subtracting one from zero would wrap to a huge number.
    if (!list.empty()) height += gap * static_cast<double>(list.size() - 1);
    return {proposal.width.value_or(widest), height};
}

void FlowChips::placeSubviews(const Rect& bounds, ProposedSize, const LayoutSubviews& subviews) {
    const double gap = std::isfinite(spacing) ? spacing : 0;
    double y = bounds.y;
    for (const Row& row : rows(subviews, bounds.width)) {
        double x = bounds.x;
        for (std::size_t i : row.indices) {
            Size chip = subviews[i].sizeThatFits(ProposedSize::unspecified());
            // A chip 20 high on a row of 30 moves down by 5.
            subviews[i].place({x, y + (row.height - chip.height) * 0.5}, UnitPoint::topLeading(), ProposedSize(chip));
            x += chip.width + gap;
        }
        y += row.height + gap;
    }
}

View FlowChips::operator()(ViewList chips) const { return CustomLayout(std::make_shared<FlowChips>(spacing), std::move(chips)); }

} // namespace orvane

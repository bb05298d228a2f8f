/*
 * Measures and places children in columns of equal width. Both passes ask columns() how many
 * children go in a row, which relies on narrowest() for the least width each child can take, and
 * then share out what the gaps leave. They repeat the same row arithmetic, so a change to one must
 * be made in the other, or the reported height stops matching the rows drawn. Nothing is kept
 * between them: placement starts again from the bounds it is given and ignores the proposal.
 */
#include "ui/design/EvenColumnsLayout.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using namespace platform::ui;

// Example: with an ideal width of 120, an inset of 20 and a scale of 0.8, the 100 beyond the inset
// shrinks to 80, so the result is 100. A child no wider than the inset keeps its ideal width.
double EvenColumnsLayout::narrowest(const LayoutSubview& subview) const {
    const double ideal = subview.sizeThatFits(ProposedSize::unspecified()).width;
    const double shrinking = std::max(0.0, ideal - inset);
    return ideal - shrinking + shrinking * std::clamp(minimumScale, 0.0, 1.0);
}

// Needs at least one child: size() - 1 is unsigned and would wrap on an empty list, which
// sizeThatFits rules out first. An infinite proposal is treated like a missing one.
double EvenColumnsLayout::widthFor(ProposedSize proposal, const LayoutSubviews& subviews) const {
    if (proposal.width && std::isfinite(*proposal.width)) return std::max(0.0, *proposal.width);
    double widest = 0;
    for (const auto& s : subviews) widest = std::max(widest, s.sizeThatFits(ProposedSize::unspecified()).width);
    return widest * double(subviews.size()) + spacing * double(subviews.size() - 1);
}

std::size_t EvenColumnsLayout::columns(double width, const LayoutSubviews& subviews) const {
    double needed = 0;
    for (const auto& s : subviews) needed = std::max(needed, narrowest(s));
    std::size_t fitting = 1;
    // Tries the largest count first and stops at the first that fits, with half a point of slack.
    // If none does, one column remains, even when a child is wider than it.
    for (std::size_t count = subviews.size(); count > 1 && fitting == 1; --count)
        if ((width - spacing * double(count - 1)) / double(count) + 0.5 >= needed) fitting = count;
    // As few rows as that allows, as evenly filled as they can be (two and two, not three and one).
    const std::size_t rows = (subviews.size() + fitting - 1) / fitting;
    // Both divisions round up. Seven children with five fitting need two rows, so each row takes
    // four: four and three, not five and two.
    return (subviews.size() + rows - 1) / rows;
}

Size EvenColumnsLayout::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) {
    if (subviews.empty()) return {};
    const double width = widthFor(proposal, subviews);
    const std::size_t perRow = columns(width, subviews);
    const double column = std::max(0.0, (width - spacing * double(perRow - 1)) / double(perRow));
    double height = 0;
    for (std::size_t first = 0; first < subviews.size(); first += perRow) {
        double row = 0;
        for (std::size_t i = first; i < std::min(first + perRow, subviews.size()); ++i)
            row = std::max(row, subviews[i].sizeThatFits(ProposedSize(column, std::nullopt)).height);
        height += (first > 0 ? rowSpacing : 0) + row;
    }
    return {width, height};
}

void EvenColumnsLayout::placeSubviews(const Rect& bounds, ProposedSize, const LayoutSubviews& subviews) {
    if (subviews.empty()) return;
    const std::size_t perRow = columns(bounds.width, subviews);
    const double column = std::max(0.0, (bounds.width - spacing * double(perRow - 1)) / double(perRow));
    double y = bounds.minY();
    for (std::size_t first = 0; first < subviews.size(); first += perRow) {
        const std::size_t end = std::min(first + perRow, subviews.size());
        double row = 0;
        // The whole row is measured before any of it is placed, because each child is offered the
        // height of the tallest.
        for (std::size_t i = first; i < end; ++i) row = std::max(row, subviews[i].sizeThatFits(ProposedSize(column, std::nullopt)).height);
        // A row's children share its height, as a row of tiles does.
        for (std::size_t i = first; i < end; ++i)
            subviews[i].place({bounds.minX() + double(i - first) * (column + spacing), y}, UnitPoint::topLeading(), ProposedSize(column, row));
        y += row + rowSpacing;
    }
}

} // namespace orvane

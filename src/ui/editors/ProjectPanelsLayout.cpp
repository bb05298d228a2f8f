/*
 * Measures the panels and then places them, and both steps must choose the same arrangement and
 * spacing, or the reported height would not match what is placed. They share `twoColumns` for that
 * choice.
 */
#include "ui/editors/ProjectPanelsLayout.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using namespace platform::ui;

namespace {

// A lone panel never gets a half-width column, however wide the page.
bool twoColumns(double width, std::size_t count) { return width >= ProjectPanelsLayout::twoColumnWidth && count > 1; }

} // namespace

Size ProjectPanelsLayout::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) {
    // A missing or infinite width becomes 860, which with two panels 16 apart gives columns of
    // (860 - 16) / 2 = 422.
    double width = proposal.width && std::isfinite(*proposal.width) ? *proposal.width : twoColumnWidth;
    bool columns = twoColumns(width, subviews.size());
    double offered = columns ? (width - spacing) / 2 : width;
    double height = 0;
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        double h = subviews[i].sizeThatFits(ProposedSize(offered, std::nullopt)).height;
        // Columns need the tallest panel's height; a stack needs the sum plus a gap before each
        // panel but the first.
        if (columns) height = std::max(height, h);
        else height += h + (i > 0 ? spacing : 0);
    }
    return {width, height};
}

void ProjectPanelsLayout::placeSubviews(const Rect& bounds, ProposedSize, const LayoutSubviews& subviews) {
    if (twoColumns(bounds.width, subviews.size())) {
        double column = (bounds.width - spacing) / 2;
        for (std::size_t i = 0; i < subviews.size(); ++i)
            subviews[i].place({bounds.minX() + static_cast<double>(i) * (column + spacing), bounds.minY()}, UnitPoint::topLeading(),
                              ProposedSize(column, bounds.height));
        return;
    }
    double y = bounds.minY();
    for (const LayoutSubview& subview : subviews) {
        ProposedSize offer(bounds.width, std::nullopt);
        subview.place({bounds.minX(), y}, UnitPoint::topLeading(), offer);
        y += subview.sizeThatFits(offer).height + spacing;
    }
}

} // namespace orvane

/*
 * Arranges child views in a grid with configured columns or in rows that wrap, and wraps each
 * arrangement in a layout node. Both layouts work in two steps, sizing and then placing, and keep
 * no measurements between them: placing works out the columns or rows again from the same
 * proposal. It therefore relies on receiving the proposal that was used for sizing, while the
 * bounds only position the result. Children are taken in list order, so a child's index decides
 * its cell or its place in the flow.
 */
#include "platform/ui/detail/Layouts.h"

#include "platform/ui/nodes/LayoutNode.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui {

namespace detail {

GridLayout::GridLayout(std::vector<GridItem> columns, double spacing, HorizontalAlignment alignment)
    : items_(std::move(columns)), spacing_(finiteOr(spacing, 8)), alignment_(alignment) {
    // At least one item must exist: each item yields one or more columns, and the measuring and
    // placing code takes indexes modulo the column count.
    if (items_.empty()) items_.push_back(GridItem::flexible());
}

// Fixed items take their minimum as their width, and the other items split what is left evenly.
// Width that a clamp gives up or adds is not redistributed, so the columns may total less or more
// than the width offered.
std::vector<GridLayout::Column> GridLayout::columnsFor(std::optional<double> width) const {
    auto spacingAfter = [&](const GridItem& item) { return item.spacing.value_or(spacing_); };
    auto minimumOf = [](const GridItem& item) { return std::max(0.0, finiteOr(item.minimum, 0)); };
    double fixedTotal = 0, gaps = 0;
    int shared = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].kind == GridItem::Kind::fixed) fixedTotal += minimumOf(items_[i]);
        else ++shared;
        // Only gaps between items count here; the gaps inside an adaptive item come out of its own
        // share.
        if (i + 1 < items_.size()) gaps += spacingAfter(items_[i]);
    }
    std::vector<Column> columns;
    // A share of -1 marks a missing or infinite width, for which columns fall back to their
    // minimum. The floor at 0 keeps a width that is too small from looking like that mark. With
    // width 320, a fixed item of 100, one adaptive item and a gap of 8, the share is 212.
    double share = shared > 0 && width && std::isfinite(*width) ? std::max(0.0, (*width - fixedTotal - gaps) / shared) : -1;
    for (auto& item : items_) {
        // Raising the upper bound to at least the lower one keeps std::clamp valid, which requires
        // ordered bounds.
        double lo = minimumOf(item), hi = std::max(lo, finiteOr(item.maximum, infinity));
        switch (item.kind) {
        case GridItem::Kind::fixed: columns.push_back({lo, spacingAfter(item), item.alignment}); break;
        case GridItem::Kind::flexible:
            columns.push_back({share < 0 ? lo : std::clamp(share, lo, hi), spacingAfter(item), item.alignment});
            break;
        case GridItem::Kind::adaptive: {
            // As many columns of at least the minimum as the share holds, sharing it evenly.
            double s = spacingAfter(item);
            // Adding one gap to both sides accounts for n columns having only n - 1 gaps. A share
            // of 212 with minimum 60 and gap 8 gives floor(220 / 68) = 3 columns, each (212 - 16)
            // / 3, about 65.3 wide. A minimum of 0 gives one column, as it sets no limit on the
            // count.
            int count = share < 0 || lo <= 0 ? 1 : std::max(1, static_cast<int>(std::floor((share + s) / (lo + s))));
            double each = share < 0 ? lo : std::clamp((share - s * (count - 1)) / count, lo, hi);
            for (int k = 0; k < count; ++k) columns.push_back({each, s, item.alignment});
            break;
        }
        }
    }
    return columns;
}

namespace {
struct GridRows {
    std::vector<double> heights;
    double width = 0;
};
// Each row is as tall as its tallest child when offered the column's width and no height. The
// total width leaves out the spacing after the last column.
GridRows measureRows(const std::vector<GridLayout::Column>& columns, const LayoutSubviews& subviews) {
    GridRows rows;
    for (std::size_t i = 0; i < columns.size(); ++i) rows.width += columns[i].width + (i + 1 < columns.size() ? columns[i].spacingAfter : 0);
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        std::size_t column = i % columns.size();
        if (column == 0) rows.heights.push_back(0);
        Size s = subviews[i].sizeThatFits(ProposedSize(columns[column].width, std::nullopt));
        rows.heights.back() = std::max(rows.heights.back(), s.height);
    }
    return rows;
}
} // namespace

Size GridLayout::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) {
    auto columns = columnsFor(proposal.width);
    auto rows = measureRows(columns, subviews);
    double height = 0;
    // Rows are separated by the grid's own spacing; an item's spacing override affects only the
    // horizontal gaps.
    for (std::size_t r = 0; r < rows.heights.size(); ++r) height += rows.heights[r] + (r > 0 ? spacing_ : 0);
    // A finite proposed width is reported as is, even when the columns total something else;
    // placing then aligns the block of columns within the bounds.
    double width = proposal.width && std::isfinite(*proposal.width) ? *proposal.width : rows.width;
    return {width, height};
}

void GridLayout::placeSubviews(const Rect& bounds, ProposedSize proposal, const LayoutSubviews& subviews) {
    auto columns = columnsFor(proposal.width);
    auto rows = measureRows(columns, subviews);
    double x0 = bounds.x + (bounds.width - rows.width) * alignmentFraction(alignment_);
    double y = bounds.y;
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        std::size_t column = i % columns.size(), row = i / columns.size();
        // Moves down only at the first child of a later row, so the other children of that row
        // share its y.
        if (column == 0 && row > 0) y += rows.heights[row - 1] + spacing_;
        double x = x0;
        for (std::size_t c = 0; c < column; ++c) x += columns[c].width + columns[c].spacingAfter;
        ProposedSize offer(columns[column].width, std::nullopt);
        // Asks with the same offer as the row measurement, so the child fits the row height found
        // there and is aligned within its cell.
        Size s = subviews[i].sizeThatFits(offer);
        Alignment a = columns[column].alignment;
        subviews[i].place({x + (columns[column].width - s.width) * alignmentFraction(a.horizontal),
                           y + (rows.heights[row] - s.height) * alignmentFraction(a.vertical)},
                          UnitPoint::topLeading(), offer);
    }
}

FlowLayout::FlowLayout(double h, double v, HorizontalAlignment rowAlignment, VerticalAlignment itemAlignment)
    : hSpacing_(finiteOr(h, 8)), vSpacing_(finiteOr(v, 8)), rowAlignment_(rowAlignment), itemAlignment_(itemAlignment) {}

// Fills rows greedily, and records for each child the proposal and size that placing must reuse.
// With width 100 and spacing 8, children 40, 40 and 30 wide give a row of 88 and then a new row,
// since 88 + 8 + 30 exceeds 100.
std::vector<FlowLayout::Row> FlowLayout::rows(std::optional<double> width, const LayoutSubviews& subviews,
                                              std::vector<ProposedSize>& proposals, std::vector<Size>& sizes) const {
    std::vector<Row> rows;
    bool bounded = width && std::isfinite(*width);
    proposals.assign(subviews.size(), ProposedSize());
    sizes.assign(subviews.size(), Size{});
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        Size ideal = subviews[i].sizeThatFits(ProposedSize());
        // A child wider than the whole line is measured again at that width, so that it can answer
        // with a narrower, perhaps taller, size.
        if (bounded && ideal.width > *width) {
            proposals[i] = ProposedSize(*width, std::nullopt);
            ideal = subviews[i].sizeThatFits(proposals[i]);
        }
        sizes[i] = ideal;
        // The small tolerance keeps rounding in the summed widths from wrapping a child that fits
        // exactly. The first test also guards the call to back() while there are no rows.
        bool fits = rows.empty() || !bounded || rows.back().width + hSpacing_ + ideal.width <= *width + 0.001;
        if (rows.empty() || !fits) rows.push_back({});
        Row& row = rows.back();
        row.width += (row.items.empty() ? 0 : hSpacing_) + ideal.width;
        row.height = std::max(row.height, ideal.height);
        row.items.push_back(i);
    }
    return rows;
}

// Reports the widest row rather than the proposed width, unlike the grid.
Size FlowLayout::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) {
    std::vector<ProposedSize> proposals;
    std::vector<Size> sizes;
    auto list = rows(proposal.width, subviews, proposals, sizes);
    Size size;
    for (std::size_t r = 0; r < list.size(); ++r) {
        size.width = std::max(size.width, list[r].width);
        size.height += list[r].height + (r > 0 ? vSpacing_ : 0);
    }
    return size;
}

void FlowLayout::placeSubviews(const Rect& bounds, ProposedSize proposal, const LayoutSubviews& subviews) {
    std::vector<ProposedSize> proposals;
    std::vector<Size> sizes;
    auto list = rows(proposal.width, subviews, proposals, sizes);
    double y = bounds.y;
    for (auto& row : list) {
        // Each row is aligned on its own, so rows of different widths can start at different x
        // positions.
        double x = bounds.x + (bounds.width - row.width) * alignmentFraction(rowAlignment_);
        for (std::size_t i : row.items) {
            double dy = (row.height - sizes[i].height) * alignmentFraction(itemAlignment_);
            subviews[i].place({x, y + dy}, UnitPoint::topLeading(), proposals[i]);
            x += sizes[i].width + hSpacing_;
        }
        y += row.height + vSpacing_;
    }
}

} // namespace detail

namespace {
std::vector<NodePtr> nodesOf(const ViewList& list) {
    std::vector<NodePtr> nodes;
    for (auto& v : list.views()) nodes.push_back(v.node());
    return nodes;
}
} // namespace

View LazyVGrid(std::vector<GridItem> columns, ViewList children, double spacing, HorizontalAlignment alignment) {
    return View(std::make_shared<LayoutNode>(std::make_shared<detail::GridLayout>(std::move(columns), spacing, alignment), nodesOf(children)));
}

View Flow(ViewList children, double h, double v, HorizontalAlignment rowAlignment, VerticalAlignment itemAlignment) {
    return View(std::make_shared<LayoutNode>(std::make_shared<detail::FlowLayout>(h, v, rowAlignment, itemAlignment), nodesOf(children)));
}

} // namespace orvane::platform::ui

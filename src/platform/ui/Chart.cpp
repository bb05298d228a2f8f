/*
 * Turns chart data into a flat list of child views and places them on a plot of day slots and a
 * linear y scale. `body` sorts the days, stacks the bars and adds one `Piece` per child;
 * `ChartLayout` reads the pieces by the same index to measure the labels and position the
 * children. The layout also writes the plot rectangle into a geometry object shared with
 * `ChartProxy`, which lets an overlay's handlers map a position back to a day. Until that
 * placement has run, the proxy has no plot to answer from.
 */
#include "platform/ui/Chart.h"

#include "platform/ui/Layout.h"
#include "platform/ui/Path.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui {

namespace {

// The longest calendar day (a day that gains an hour): a mark after the last listed day still
// belongs to it up to here.
constexpr double longestDay = 25 * 3600.0;
// Points between the y labels and the plot, and between the plot and the x labels.
constexpr double yLabelGap = 6;
constexpr double xLabelGap = 4;
constexpr double legendGap = 8;

// The slot of the latest listed day at or before `x`, if `x` lies before the next one.
std::optional<std::size_t> slotOf(const std::vector<Date>& days, Date x) {
    // `days` must be ascending. The search finds the first day after `x`, so the slot is the one
    // before it. With days starting at hours 0, 24 and 48, hour 30 gives slot 1, hour -1 gives
    // none, and hour 73 gives none because it is a full 25 hours past the last day.
    auto after = std::upper_bound(days.begin(), days.end(), x);
    if (after == days.begin()) return std::nullopt;
    auto slot = static_cast<std::size_t>(after - days.begin()) - 1;
    if (after == days.end() && !(x - days.back() < longestDay)) return std::nullopt;
    return slot;
}

// What one child of the chart is, so the layout knows where it goes.
struct Piece {
    enum class Kind { gridLine, bar, point, rule, annotation, yLabel, xLabel, legend, overlay };
    Kind kind;
    std::size_t slot = 0;
    double from = 0, to = 0;   // values on the y scale (a bar's ends; a point's value at `from`)
    double length = 0;         // a bar's width fraction, a dot's diameter, a rule's or grid line's width, an annotation's spacing
};

// Places `subviews[i]` as `pieces_[i]` says, so both lists must be built in step.
class ChartLayout final : public Layout {
public:
    ChartLayout(std::vector<Piece> pieces, std::pair<double, double> domain, std::shared_ptr<ChartProxy::Geometry> geometry)
        : pieces_(std::move(pieces)), geometry_(std::move(geometry)) {
        // An empty, reversed or not finite domain falls back to 0…1, so the scale in
        // `placeSubviews` does not divide by zero.
        bool usable = std::isfinite(domain.first) && std::isfinite(domain.second) && domain.second > domain.first;
        lower_ = usable ? domain.first : 0;
        upper_ = usable ? domain.second : 1;
    }

    const char* name() const override { return "Chart"; }

    Size sizeThatFits(ProposedSize proposal, const LayoutSubviews&) override {
        // A side that is unspecified or infinite gets the default length, as slots and values can
        // only be spread over a finite plot.
        Size size = proposal.replacingUnspecified({300, 190});
        if (!std::isfinite(size.width)) size.width = 300;
        if (!std::isfinite(size.height)) size.height = 190;
        return size;
    }

    void placeSubviews(const Rect& bounds, ProposedSize, const LayoutSubviews& subviews) override {
        const std::size_t count = std::min(subviews.size(), pieces_.size());
        double yLabelWidth = 0, yLabelHeight = 0, xLabelHeight = 0, legendHeight = 0, annotationHeight = 0;
        // First pass: labels, annotations and the legend are measured, because their sizes decide
        // how much room is left for the plot. The other kinds take their size from the plot, the
        // piece or the bounds.
        std::vector<Size> ideal(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Piece& piece = pieces_[i];
            switch (piece.kind) {
            case Piece::Kind::yLabel:
                ideal[i] = subviews[i].sizeThatFits(ProposedSize::unspecified());
                yLabelWidth = std::max(yLabelWidth, ideal[i].width);
                yLabelHeight = std::max(yLabelHeight, ideal[i].height);
                break;
            case Piece::Kind::xLabel:
                ideal[i] = subviews[i].sizeThatFits(ProposedSize::unspecified());
                xLabelHeight = std::max(xLabelHeight, ideal[i].height);
                break;
            case Piece::Kind::annotation:
                ideal[i] = subviews[i].sizeThatFits(ProposedSize::unspecified());
                // Counts the spacing too, so an annotation on a point at the top of the domain
                // still fits above the plot.
                annotationHeight = std::max(annotationHeight, ideal[i].height + piece.length);
                break;
            case Piece::Kind::legend:
                ideal[i] = subviews[i].sizeThatFits(ProposedSize(bounds.width, std::nullopt));
                legendHeight = ideal[i].height + legendGap;
                break;
            default: break;
            }
        }
        // Example: in 300 by 190 points, with y labels 20 wide and 12 high, x labels 12 high and
        // neither annotations nor a legend, leading is 26, top 6 and bottom 16, which leaves a
        // plot of 274 by 168. Half a y label is kept free at the top because the label is centred
        // on its value.
        const double leading = yLabelWidth > 0 ? yLabelWidth + yLabelGap : 0;
        const double top = std::max(annotationHeight, yLabelHeight / 2);
        const double bottom = (xLabelHeight > 0 ? xLabelHeight + xLabelGap : 0) + legendHeight;
        const Rect plot(bounds.x + leading, bounds.y + top, std::max(0.0, bounds.width - leading),
                        std::max(0.0, bounds.height - top - bottom));
        const std::size_t slots = geometry_->days.size();
        const double slotWidth = slots > 0 ? plot.width / static_cast<double>(slots) : 0;
        // Stored relative to the chart's own corner, while the placing below works in the
        // coordinates of `bounds`.
        geometry_->plot = Rect(plot.x - bounds.x, plot.y - bounds.y, plot.width, plot.height);

        // Screen y grows downwards, so values are measured up from the plot's lower edge: in a
        // 0…60 domain on a plot 168 high, 20 lies 56 points above it. Values outside the domain
        // are not clamped and land outside the plot.
        auto y = [&](double value) { return plot.maxY() - (value - lower_) / (upper_ - lower_) * plot.height; };
        auto centre = [&](std::size_t slot) { return plot.x + (static_cast<double>(slot) + 0.5) * slotWidth; };
        auto put = [&](std::size_t i, const Rect& r) {
            subviews[i].place({r.x, r.y}, UnitPoint::topLeading(), ProposedSize(r.width, r.height));
        };
        for (std::size_t i = 0; i < count; ++i) {
            const Piece& piece = pieces_[i];
            switch (piece.kind) {
            case Piece::Kind::gridLine:
                put(i, Rect(plot.x, y(piece.from) - piece.length / 2, plot.width, piece.length));
                break;
            case Piece::Kind::bar: {
                const double width = std::max(0.0, piece.length * slotWidth);
                // A negative bar has its `to` below its `from`, hence the minimum and the absolute
                // difference.
                const double a = y(piece.from), b = y(piece.to);
                put(i, Rect(centre(piece.slot) - width / 2, std::min(a, b), width, std::abs(a - b)));
                break;
            }
            case Piece::Kind::point:
                put(i, Rect(centre(piece.slot) - piece.length / 2, y(piece.from) - piece.length / 2, piece.length, piece.length));
                break;
            case Piece::Kind::rule: {
                // The frame is at least one point wide even for a thinner line; the line itself
                // runs down the middle, so it stays centred on the slot.
                const double width = std::max(1.0, piece.length);
                put(i, Rect(centre(piece.slot) - width / 2, plot.y, width, plot.height));
                break;
            }
            case Piece::Kind::annotation:
                // Anchored by its bottom centre, so the annotation grows upwards from the gap
                // above the value.
                subviews[i].place({centre(piece.slot), y(piece.from) - piece.length}, UnitPoint::bottom(), ProposedSize(ideal[i]));
                break;
            case Piece::Kind::yLabel:
                // Anchored by the middle of the trailing edge: labels of different widths line up
                // at the plot and centre on their grid lines.
                subviews[i].place({plot.x - yLabelGap, y(piece.from)}, UnitPoint::trailing(), ProposedSize(ideal[i]));
                break;
            case Piece::Kind::xLabel:
                subviews[i].place({centre(piece.slot), plot.maxY() + xLabelGap}, UnitPoint::top(), ProposedSize(ideal[i]));
                break;
            case Piece::Kind::legend:
                subviews[i].place({plot.x, bounds.maxY()}, UnitPoint::bottomLeading(), ProposedSize(ideal[i]));
                break;
            // Covers the labels and the legend as well as the plot, so a position inside the
            // overlay uses the same origin as `plotFrame`.
            case Piece::Kind::overlay: put(i, bounds); break;
            }
        }
    }

private:
    std::vector<Piece> pieces_;
    std::shared_ptr<ChartProxy::Geometry> geometry_;
    double lower_ = 0, upper_ = 1;
};

// A vertical line down the middle of its frame.
Shape verticalLine() {
    return Shape::custom([](const Rect& r) {
        Path path;
        path.moveTo({r.midX(), r.y});
        path.lineTo({r.midX(), r.maxY()});
        return path;
    });
}

} // namespace

std::optional<Rect> ChartProxy::plotFrame() const { return geometry_ ? geometry_->plot : std::nullopt; }

std::optional<Date> ChartProxy::date(double x) const {
    // `x` starts at the plot, not at the chart: a handler with a position in the chart has to
    // subtract the `x` of `plotFrame` first.
    if (!geometry_ || !geometry_->plot || geometry_->days.empty() || !std::isfinite(x)) return std::nullopt;
    const double width = geometry_->plot->width;
    if (!(width > 0) || x < 0 || x >= width) return std::nullopt;
    const double slotWidth = width / static_cast<double>(geometry_->days.size());
    // With 7 days on a width of 280 a slot is 40 wide, so 130 falls in slot 3, the fourth day. The
    // minimum below keeps a quotient rounded up at the trailing edge within the list.
    auto slot = static_cast<std::size_t>(std::floor(x / slotWidth));
    return geometry_->days[std::min(slot, geometry_->days.size() - 1)];
}

View Chart::body() const {
    auto geometry = std::make_shared<ChartProxy::Geometry>();
    geometry->days = days;
    // Has to come before any mark is assigned: `slotOf` does a binary search, and the slot numbers
    // index this same sorted list.
    std::sort(geometry->days.begin(), geometry->days.end());
    const std::vector<Date>& slots = geometry->days;

    std::vector<Piece> pieces;
    std::vector<View> children;
    // An empty view is left out of both lists, which keeps piece i describing child i. The order
    // of the calls is the drawing order.
    auto add = [&](Piece piece, View view) {
        if (view.isEmpty()) return;
        pieces.push_back(piece);
        children.push_back(std::move(view));
    };
    // The first entry with the key wins if the scale lists it twice.
    auto colorOf = [&](const std::string& series) {
        for (const auto& [key, color] : colorScale)
            if (key == series) return color;
        return Color::primary();
    };

    const std::vector<double> ticks = chartAxisValues(yDomain.first, yDomain.second, yAxis.desiredCount);
    for (double tick : ticks)
        add({Piece::Kind::gridLine, 0, tick, tick, yAxis.gridLineWidth},
            View(Rectangle().fill(yAxis.gridLineColor)).accessibilityHidden());

    // Running totals for each day, kept apart by sign so that negative bars do not eat into the
    // positive stack. Bars of 10, 15 and -5 on one day span 0 to 10, 10 to 25 and 0 to -5.
    std::vector<double> above(slots.size(), 0), below(slots.size(), 0);
    for (const BarMark& bar : bars) {
        auto slot = slotOf(slots, bar.x);
        if (!slot || !std::isfinite(bar.y)) continue;
        // A reference into the totals: `from` must be read before the bar is added, since `base`
        // is the far end afterwards.
        double& base = bar.y < 0 ? below[*slot] : above[*slot];
        const double from = base;
        base += bar.y;
        View view = RoundedRectangle(std::max(0.0, bar.cornerRadius)).fill(colorOf(bar.series));
        add({Piece::Kind::bar, *slot, from, base, std::clamp(finiteOr(bar.width, 0), 0.0, 1.0)},
            view.accessibilityLabel(bar.accessibilityLabel).accessibilityValue(bar.accessibilityValue));
    }
    for (const PointMark& point : points) {
        auto slot = slotOf(slots, point.x);
        if (!slot || !std::isfinite(point.y) || !(point.symbolSize > 0)) continue;
        // `symbolSize` is an area, so the diameter is 2·√(area / π): 100 square points give a dot
        // about 11.3 across.
        const double diameter = 2 * std::sqrt(point.symbolSize / 3.14159265358979323846);
        add({Piece::Kind::point, *slot, point.y, point.y, diameter}, View(Circle().fill(point.color)).accessibilityHidden());
    }
    for (const RuleMark& rule : rules) {
        auto slot = slotOf(slots, rule.x);
        if (!slot) continue;
        add({Piece::Kind::rule, *slot, 0, 0, rule.style.lineWidth}, View(verticalLine().stroke(rule.color, rule.style)).accessibilityHidden());
    }
    // A second walk over the points puts annotations above the rules, and lets a point without a
    // dot still carry one.
    for (const PointMark& point : points) {
        auto slot = slotOf(slots, point.x);
        if (!slot || !std::isfinite(point.y) || !point.annotation) continue;
        add({Piece::Kind::annotation, *slot, point.y, point.y, std::max(0.0, point.annotationSpacing)}, point.annotation->accessibilityHidden());
    }
    if (yAxis.label)
        for (double tick : ticks)
            if (auto label = yAxis.label(tick)) add({Piece::Kind::yLabel, 0, tick, tick, 0}, label->accessibilityHidden());
    if (xAxis.label)
        for (std::size_t slot = 0; slot < slots.size(); ++slot)
            if (auto label = xAxis.label(slots[slot])) add({Piece::Kind::xLabel, slot, 0, 0, 0}, label->accessibilityHidden());
    if (showsLegend && !colorScale.empty()) {
        std::vector<View> entries;
        for (const auto& [key, color] : colorScale)
            entries.push_back(HStack(4, {Circle().fill(color).frame(8, 8), Text(key).lineLimit(1)}));
        add({Piece::Kind::legend}, HStack(12, ViewList(std::move(entries))).fixedSize());
    }
    // Added last so that it lies on top of the marks. The proxy shares `geometry`, whose plot is
    // still empty while the overlay is being built.
    if (overlay) add({Piece::Kind::overlay}, overlay(ChartProxy(geometry)));

    // Bars stay reachable as children of the chart element; grid lines, dots, rules, annotations
    // and axis labels were hidden above.
    View chart = CustomLayout(std::make_shared<ChartLayout>(std::move(pieces), yDomain, geometry), ViewList(std::move(children)))
                     .accessibilityElement(AccessibilityChildren::contain);
    if (!accessibilityLabel.empty()) chart = chart.accessibilityLabel(accessibilityLabel);
    if (!accessibilityHint.empty()) chart = chart.accessibilityHint(accessibilityHint);
    return chart;
}

std::vector<double> chartAxisValues(double lower, double upper, int desiredCount) {
    if (!std::isfinite(lower) || !std::isfinite(upper) || !(upper > lower)) return {};
    const double span = upper - lower;
    const double intervals = std::max(1, desiredCount);
    // Candidate steps around span / intervals; the one giving the closest count of intervals
    // wins, the larger on a tie.
    const double magnitude = std::pow(10.0, std::floor(std::log10(span / intervals)));
    double best = 0, bestMiss = infinity;
    // The neighbouring powers are tried too, because the best step may belong to the next one. For
    // 0…27 with 3 intervals the aim is 9 and the magnitude 1, yet 10 wins with 2.7 intervals
    // against 5.4 for a step of 5.
    for (double power : {magnitude / 10, magnitude, magnitude * 10})
        for (double factor : {1.0, 2.0, 5.0}) {
            // Rounding and the floor of 1 keep the steps whole, so a 0…1 domain gets just 0 and 1.
            const double step = std::max(1.0, std::round(factor * power));
            const double miss = std::abs(span / step - intervals);
            if (miss < bestMiss || (miss == bestMiss && step > best)) {
                best = step;
                bestMiss = miss;
            }
        }
    std::vector<double> values;
    // Starts at the first multiple inside the domain: from 7 with a step of 5 that is 10. The
    // small tolerance keeps an upper end missed by rounding, and the cap of 1000 values bounds the
    // loop when a very large count is asked for.
    for (double v = std::ceil(lower / best) * best; v <= upper + 1e-9 && values.size() < 1000; v += best) values.push_back(v);
    return values;
}

} // namespace orvane::platform::ui

/*
 * Builds a small bar chart of four days and checks, through a ViewDriver, where its marks, labels
 * and grid lines land and what its overlay learns about the pointer. The tests that draw start
 * from fourDayChart() and change it before the driver lays it out. Expected positions are worked
 * out from other frames in the same layout, such as the axis labels and the bars, so they don't
 * depend on how wide a label turns out. chartAxisValues and ChartProxy are also called directly,
 * without a view.
 */
#include "platform/ui/Chart.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace chart_test {

using namespace orvane::platform::ui;
using orvane::Date;

namespace {

constexpr double day = 86400;
const Date first(800000000.0);

std::vector<Date> fourDays() { return {first, first + day, first + 2 * day, first + 3 * day}; }

// Four days, the second with 40 and 20 stacked, the third empty, the fourth with 30; y runs
// 0…60 in a 400 × 200 chart with labels on both axes.
Chart fourDayChart() {
    Chart chart;
    chart.days = fourDays();
    // The "b" bar is dated an hour into the second day, so it can only stack on "a" if bars are
    // grouped by the day they fall in and not by an equal date.
    chart.bars = {
        {.x = first + day, .y = 40, .series = "a", .width = 0.5, .cornerRadius = 3, .accessibilityLabel = "day 2, a", .accessibilityValue = "40"},
        {.x = first + day + 3600, .y = 20, .series = "b", .width = 0.5, .accessibilityLabel = "day 2, b"},
        {.x = first + 3 * day, .y = 30, .series = "a", .width = 0.5, .accessibilityLabel = "day 4, a"},
    };
    // The top is exactly the second day's total, 40 + 20, which lets the tests use the end of that
    // stack as the top of the plot.
    chart.yDomain = {0, 60};
    chart.colorScale = {{"a", Color::rgb(1, 0, 0)}, {"b", Color::rgb(0, 0, 1)}};
    chart.showsLegend = false;
    chart.yAxis.label = [](double v) -> std::optional<View> { return Text(std::to_string(static_cast<int>(v))); };
    // Dates count in seconds, so the fourth day gives 259200 / 86400 = 3 and the label "d4";
    // rounding keeps the cast from cutting a quotient just below a whole number. The third day
    // returns no label on purpose, to show that its slot stays.
    chart.xAxis.label = [](Date d) -> std::optional<View> {
        if (d == first + 2 * day) return std::nullopt;
        return Text("d" + std::to_string(static_cast<int>(std::round((d - first) / day)) + 1));
    };
    return chart;
}

} // namespace

TEST(ChartAxisValues, WholeNumbersNearTheDesiredCount) {
    struct Case {
        double lower, upper;
        int count;
        std::vector<double> values;
    };
    // The values are multiples of a round step that lie inside the bounds, so 10…95 starts at 20
    // and ends at 80. The count is only a wish: 0…60 asked for 3 gets four values. Equal, reversed
    // or NaN bounds give an empty list.
    const std::vector<Case> cases{
        {0, 60, 3, {0, 20, 40, 60}},
        {0, 180, 3, {0, 50, 100, 150}},
        {0, 120, 3, {0, 50, 100}},
        {0, 360, 3, {0, 100, 200, 300}},
        {10, 95, 3, {20, 40, 60, 80}},
        {0, 0.5, 3, {0}},   // never a step below 1
        {0, 2, 3, {0, 1, 2}},
        {5, 5, 3, {}},
        {60, 0, 3, {}},
        {0, NAN, 3, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(chartAxisValues(c.lower, c.upper, c.count), c.values) << c.lower << "…" << c.upper;
}

TEST(Chart, StacksBarsInTheirDaysSlot) {
    ViewDriver d(fourDayChart(), {400, 200});
    Rect a = d.label("day 2, a").frame(), b = d.label("day 2, b").frame(), last = d.label("day 4, a").frame();
    Rect zero = d.text("0").frame(), sixty = d.text("60").frame();
    // The plot's edges are read off the y labels: it begins 6 points after the "0" label, and the
    // labels for 0 and 60 are centred on the lines they name.
    const double plotLeft = zero.maxX() + 6, plotBottom = zero.midY(), plotTop = sixty.midY();
    // All four days share the width evenly, with or without bars.
    const double slot = (400 - plotLeft) / 4;
    // The first given bar sits on the axis, the next on top of it, each half its slot wide and
    // centred in the slot.
    EXPECT_NEAR(a.maxY(), plotBottom, 0.01);
    // The domain spans 60, so a value of 40 takes two thirds of the plot's height.
    EXPECT_NEAR(a.height, (plotBottom - plotTop) * 40 / 60, 0.01);
    EXPECT_NEAR(b.maxY(), a.y, 0.01);
    EXPECT_NEAR(b.y, plotTop, 0.01);
    EXPECT_NEAR(a.width, slot / 2, 0.01);
    // Slots are counted from 0, so the second day's centre lies 1.5 slots in and the fourth day's
    // 3.5.
    EXPECT_NEAR(a.midX(), plotLeft + 1.5 * slot, 0.01);
    EXPECT_NEAR(last.midX(), plotLeft + 3.5 * slot, 0.01);
    // Fills come from the colour scale; the bar keeps its accessibility value.
    EXPECT_EQ(d.label("day 2, a").fill(), (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(d.label("day 2, b").fill(), (RGBA{0, 0, 1, 1}));
    EXPECT_EQ(d.label("day 2, a").accessibility().value, "40");
    // Every listed day keeps its slot; a day whose label is none shows none.
    for (int i : {0, 1, 3}) EXPECT_NEAR(d.text("d" + std::to_string(i + 1)).frame().midX(), plotLeft + (i + 0.5) * slot, 0.01);
    // Looking up a text that isn't there is no error in itself; asking the result for its frame
    // throws, and the tests use that to prove absence.
    EXPECT_THROW(d.text("d3").frame(), std::logic_error);
    // Grid lines at 0, 20, 40 and 60 across the plot.
    auto grid = d.findAll([&](const Node& n) { return n.kind() == NodeKind::shape && std::abs(n.frame().height - 0.5) < 1e-9; });
    // Grid lines are told apart by their height of 0.5 alone, so a new shape of that height in the
    // sample chart would upset this count.
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_NEAR(grid[0].frame().x, plotLeft, 0.01);
    EXPECT_NEAR(grid[0].frame().width, 400 - plotLeft, 0.01);
}

TEST(Chart, PointsCarryAnnotationsAndRulesSpanThePlot) {
    Chart chart = fourDayChart();
    // The first point lies at 60, the top of the second day's stack, and draws no dot, so its note
    // stands 3 above the bar itself. The second has an area of 9π, which means a radius of 3 and a
    // dot 6 high; the search for dots below relies on that height.
    chart.points = {{.x = first + day, .y = 60, .symbolSize = 0, .annotation = Text("1 hr"), .annotationSpacing = 3},
                    {.x = first + 3 * day, .y = 30, .symbolSize = 9 * 3.14159265358979323846}};
    StrokeStyle dashed{.lineWidth = 1, .dash = {3, 3}};
    chart.rules = {{.x = first + 3 * day, .color = Color::rgb(0, 0.5, 0), .style = dashed}};
    ViewDriver d(chart, {400, 200});
    Rect top = d.label("day 2, b").frame(), note = d.text("1 hr").frame();
    EXPECT_NEAR(note.maxY(), top.y - 3, 0.01);
    EXPECT_NEAR(note.midX(), top.midX(), 0.01);
    // The symbol size is the dot's area; a size of 0 draws none.
    auto dots = d.findAll([](const Node& n) { return n.kind() == NodeKind::shape && std::abs(n.frame().height - 6) < 1e-6; });
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_NEAR(dots[0].frame().midY(), d.label("day 4, a").frame().y, 0.01);
    // The rule is found by its frame's width, which equals the line width of 1 set in its style.
    auto rule = d.findAll([](const Node& n) { return n.kind() == NodeKind::shape && n.frame().width == 1; });
    ASSERT_EQ(rule.size(), 1u);
    EXPECT_NEAR(rule[0].frame().midX(), d.label("day 4, a").frame().midX(), 0.01);
    EXPECT_NEAR(rule[0].frame().y, d.text("60").frame().midY(), 0.01);
    EXPECT_NEAR(rule[0].frame().maxY(), d.text("0").frame().midY(), 0.01);
    EXPECT_EQ(rule[0].strokeStyle(), dashed);
}

TEST(Chart, LegendShowsTheColourScaleUnlessHidden) {
    Chart chart = fourDayChart();
    // "b" is a series name and otherwise occurs only inside accessibility labels, so as a drawn
    // text it can come from the legend alone.
    EXPECT_THROW(ViewDriver(chart, {400, 200}).text("b").frame(), std::logic_error);
    chart.showsLegend = true;
    ViewDriver d(chart, {400, 200});
    EXPECT_GT(d.text("b").frame().y, d.text("d1").frame().maxY());
}

TEST(Chart, OverlayFindsTheDayUnderThePointer) {
    // Shared between the test and the overlay's handlers, which outlive the call that builds them
    // and append to it as events arrive.
    struct Seen {
        std::vector<std::optional<Date>> hovered, tapped;
        int ended = 0;
    };
    auto seen = std::make_shared<Seen>();
    Chart chart = fourDayChart();
    chart.overlay = [seen](const ChartProxy& proxy) {
        // Takes a point in the overlay's own coordinates. proxy.date() counts from the plot's
        // leading edge, so plot->x is taken off first; points outside the plot, such as those over
        // the axis labels, give no date.
        auto dateAt = [proxy](Point p) -> std::optional<Date> {
            auto plot = proxy.plotFrame();
            if (!plot || !plot->contains(p)) return std::nullopt;
            return proxy.date(p.x - plot->x);
        };
        // The rectangle is clear and only serves to receive the pointer across the whole chart;
        // contentShape states the area that does so.
        return View(Rectangle().fill(Color::clear()))
            .contentShape(Rectangle())
            .onContinuousHover([seen, dateAt](const HoverPhase& phase) {
                if (phase.isActive()) seen->hovered.push_back(dateAt(phase.location));
                else ++seen->ended;
            })
            .onSpatialTap([seen, dateAt](Point p) { seen->tapped.push_back(dateAt(p)); });
    };
    // The padding moves the chart 20 right and 10 down in the window, so the dates come out right
    // only if the handlers get points relative to the overlay and not to the window.
    ViewDriver d(View(chart).frame(400, 200).padding(EdgeInsets{.top = 10, .leading = 20}), {420, 210});
    const Rect bar = d.label("day 2, a").frame();
    // Bars are half a slot wide, so twice the width is a slot.
    const double slot = bar.width * 2;
    // Over a bar, in the gap just after it (still its slot), past the last slot's edge, below the
    // plot on the labels.
    d.hover({bar.midX(), bar.midY()});
    // The bar ends 0.25 of a slot from the slot's centre; 0.2 more makes 0.45, just short of the
    // edge at 0.5.
    d.hover({bar.maxX() + slot * 0.2, bar.midY()});
    // Two slots on is the centre of the fourth day's slot; the empty third day still takes up its
    // width in between.
    d.hover({bar.midX() + 2 * slot, bar.midY()});
    d.hover({bar.midX(), d.text("d2").frame().midY()});
    EXPECT_EQ(seen->hovered, (std::vector<std::optional<Date>>{first + day, first + day, first + 3 * day, std::nullopt}));
    d.leaveWindow();
    EXPECT_EQ(seen->ended, 1);
    // One slot to the left is the first day, which has no bar: the date comes from the position
    // and needs no mark there.
    d.tap({bar.midX() - slot, bar.midY()});
    d.tap(d.text("d1"));
    EXPECT_EQ(seen->tapped, (std::vector<std::optional<Date>>{first, std::nullopt}));
}

TEST(Chart, ProxyKnowsNothingBeforeLayout) {
    ChartProxy proxy;
    EXPECT_FALSE(proxy.plotFrame());
    EXPECT_FALSE(proxy.date(10));
    auto geometry = std::make_shared<ChartProxy::Geometry>();
    geometry->days = fourDays();
    geometry->plot = Rect(0, 0, 100, 50);
    // Four days over a width of 100 give slots of 25. The range is half open: 0 and 99.9 fall in
    // the first and last slot, while 100 and -0.1 lie outside and give no date.
    ChartProxy laidOut(geometry);
    EXPECT_EQ(laidOut.date(0), first);
    EXPECT_EQ(laidOut.date(99.9), first + 3 * day);
    EXPECT_FALSE(laidOut.date(100));
    EXPECT_FALSE(laidOut.date(-0.1));
}

TEST(Chart, MarksOutsideTheListedDaysAreLeftOut) {
    Chart chart = fourDayChart();
    // One second before the first day is already outside. The last day ends 24 hours after its
    // start, so 25 hours is too late; 23 hours is still inside, which leaves the NaN height as the
    // only reason to drop the third bar.
    chart.bars.push_back({.x = first - 1, .y = 10, .accessibilityLabel = "before"});
    chart.bars.push_back({.x = first + 3 * day + 25 * 3600, .y = 10, .accessibilityLabel = "after"});
    chart.bars.push_back({.x = first + 3 * day + 23 * 3600, .y = NAN, .accessibilityLabel = "not a number"});
    ViewDriver d(chart, {400, 200});
    for (const char* label : {"before", "after", "not a number"}) EXPECT_THROW(d.label(label).frame(), std::logic_error) << label;
}

} // namespace chart_test

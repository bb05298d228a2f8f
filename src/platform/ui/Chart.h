#pragma once

// A small chart over calendar days: bars stacked per day, points that carry annotations, and
// vertical rules, on a linear y scale with a fixed domain. The plot sits right of a y axis with
// grid lines and above an x axis with one label per day; a legend of the colour scale may follow.
// Everything is drawn with shapes and texts, so the driver finds bars by their accessibility
// label and reads their fills.
//
//   Chart{.days = days, .bars = bars, .yDomain = {0, 60}, .colorScale = scale, .showsLegend = false,
//         .overlay = [](const ChartProxy& proxy) { … }}.frame({.height = 190})

#include "platform/foundation/Date.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/StrokeStyle.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform::ui {

// One bar, stacked on the bars of its day given before it (negative lengths stack downwards).
struct BarMark {
    Date x;                    // lies in the slot of the latest listed day at or before it
    double y = 0;              // the bar's length on the y scale
    std::string series{};      // the key whose colour the colour scale gives
    double width = 0.64;       // a fraction of the day's slot
    double cornerRadius = 0;   // continuous corners
    std::string accessibilityLabel;
    std::string accessibilityValue{};
};

// A point at a value of a day: a dot whose area is `symbolSize` square points (0 draws none),
// with an optional view centred above it, `annotationSpacing` points clear of it.
struct PointMark {
    Date x;
    double y = 0;
    double symbolSize = 0;
    Color color = Color::primary();
    std::optional<View> annotation{};
    double annotationSpacing = 0;
};

// A vertical line through the middle of a day's slot, over the whole height of the plot.
struct RuleMark {
    Date x;
    Color color = Color::primary();
    StrokeStyle style{};
};

// The y axis on the leading side: about `desiredCount` whole-number values (see chartAxisValues),
// each with a grid line across the plot and the label that `label` gives (none: no label).
struct ChartYAxis {
    int desiredCount = 3;
    double gridLineWidth = 0.5;
    Color gridLineColor = Color::secondary().opacity(0.3);
    std::function<std::optional<View>(double value)> label{};
};

// The x axis: one mark per listed day, its label centred under the day's slot.
struct ChartXAxis {
    std::function<std::optional<View>(Date day)> label{};
};

// What an overlay knows of the chart it covers. Filled in by the chart's layout, so ask it from
// event handlers, not while building the overlay.
class ChartProxy {
public:
    struct Geometry {
        std::optional<Rect> plot;   // in the chart's own coordinates
        std::vector<Date> days;
    };
    explicit ChartProxy(std::shared_ptr<const Geometry> geometry = nullptr) : geometry_(std::move(geometry)) {}

    // The plot area in the chart's coordinates; none before the chart was first laid out.
    std::optional<Rect> plotFrame() const;
    // The day whose slot holds `x`, measured from the plot's leading edge; the space between two
    // bars belongs to the slot it lies in. None outside the plot or before the first layout.
    std::optional<Date> date(double x) const;

private:
    std::shared_ptr<const Geometry> geometry_;
};

struct Chart {
    // The x scale: one slot per listed day, ascending, each kept whether or not it has marks.
    std::vector<Date> days;
    // Drawn in this order: grid lines, bars, points, rules, annotations.
    std::vector<BarMark> bars;
    std::vector<PointMark> points;
    std::vector<RuleMark> rules;
    std::pair<double, double> yDomain{0, 1};
    // Series keys and their colours; a key outside it draws in the primary colour.
    std::vector<std::pair<std::string, Color>> colorScale;
    bool showsLegend = true;   // a row of the colour scale's keys under the x axis
    ChartYAxis yAxis{};
    ChartXAxis xAxis{};
    // A view over the whole chart (hover and click handlers), built with the chart's proxy.
    std::function<View(const ChartProxy&)> overlay{};
    std::string accessibilityLabel;
    std::string accessibilityHint;

    // Takes the whole size it is offered.
    View body() const;
};

// The axis values of a domain: the multiples of a step of 1, 2 or 5 times a power of ten (never
// below 1) chosen so that about `desiredCount` intervals span it, from the first at or above the
// lower end to the last at or below the upper end. 0…60 gives 0, 20, 40, 60; 0…180 gives 0, 50,
// 100, 150. An empty, reversed or not finite domain gives none.
std::vector<double> chartAxisValues(double lower, double upper, int desiredCount);

} // namespace orvane::platform::ui

/*
 * Plain value saying how an outline is stroked; two styles are equal only when every field
 * matches, dash list included.
 */
#pragma once

#include <vector>

namespace orvane::platform::ui {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
    double lineWidth = 1;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    double miterLimit = 10;
    std::vector<double> dash{};
    double dashPhase = 0;
    bool operator==(const StrokeStyle&) const = default;
};

} // namespace orvane::platform::ui

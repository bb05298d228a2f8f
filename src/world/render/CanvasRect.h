#pragma once

// A rectangle in a drawing area: origin, width and height, in the area's own units, the origin
// measured from the same corner as the area's fractions.

namespace orvane {

struct CanvasRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const CanvasRect&) const = default;
};

} // namespace orvane

#pragma once

#include "platform/display/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::platform::ui {

// Lengths are in points; a point is one logical pixel. The y axis points down.
inline constexpr double infinity = std::numeric_limits<double>::infinity();

// The display host's points, sizes and rectangles (window space: origin top-left, y down).
using display::Point;
using display::Rect;
using display::Size;

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    bool operator==(const EdgeInsets&) const = default;
    static EdgeInsets all(double v) { return {v, v, v, v}; }
    static EdgeInsets symmetric(double horizontal, double vertical) { return {vertical, horizontal, vertical, horizontal}; }
};

// A point given as fractions of a rectangle (0,0 top leading; 1,1 bottom trailing).
struct UnitPoint {
    double x = 0.5;
    double y = 0.5;
    bool operator==(const UnitPoint&) const = default;
    Point in(const Rect& r) const { return {r.x + x * r.width, r.y + y * r.height}; }

    static constexpr UnitPoint topLeading() { return {0, 0}; }
    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint topTrailing() { return {1, 0}; }
    static constexpr UnitPoint leading() { return {0, 0.5}; }
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    static constexpr UnitPoint trailing() { return {1, 0.5}; }
    static constexpr UnitPoint bottomLeading() { return {0, 1}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    static constexpr UnitPoint bottomTrailing() { return {1, 1}; }
};

enum class Axis { horizontal, vertical };

enum class Edges : unsigned {
    top = 1,
    leading = 2,
    bottom = 4,
    trailing = 8,
    horizontal = leading | trailing,
    vertical = top | bottom,
    all = top | leading | bottom | trailing,
};
constexpr Edges operator|(Edges a, Edges b) { return static_cast<Edges>(static_cast<unsigned>(a) | static_cast<unsigned>(b)); }
constexpr bool contains(Edges set, Edges e) { return (static_cast<unsigned>(set) & static_cast<unsigned>(e)) != 0; }


struct Angle {
    double radians = 0;
    static constexpr Angle degrees(double d) { return {d * 3.14159265358979323846 / 180.0}; }
    static constexpr Angle fromRadians(double r) { return {r}; }
    double inDegrees() const { return radians * 180.0 / 3.14159265358979323846; }
    bool operator==(const Angle&) const = default;
};

// Lengths that come from outside (user values, divisions) pass through here so NaN never reaches
// layout: NaN becomes `fallback`.
inline double finiteOr(double v, double fallback) { return std::isnan(v) ? fallback : v; }

} // namespace orvane::platform::ui

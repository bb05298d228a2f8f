#pragma once

#include "platform/scene/Point.h"
#include "platform/scene/Size.h"

namespace orvane::platform::scene {

// An axis-aligned rectangle with its origin at the minimum corner (the lower left in scene
// coordinates). Width and height are never negative once `standardized`.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    bool operator==(const Rect&) const = default;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    Point center() const { return {midX(), midY()}; }

    // True when the rectangle covers no area (or holds a value that is not a number).
    bool isEmpty() const;
    // Edges included on the minimum side, excluded on the maximum side.
    bool contains(Point p) const;
    bool intersects(const Rect& other) const;
    // The overlap; an empty rectangle when there is none.
    Rect intersection(const Rect& other) const;
    // The smallest rectangle holding both; an empty operand is ignored.
    Rect united(const Rect& other) const;
    // Grows by dx on the left and right and dy at the bottom and top (negative values shrink).
    Rect outset(double dx, double dy) const;
    // Extended outward to whole units.
    Rect integral() const;
    // Negative widths or heights turned into positive ones.
    Rect standardized() const;
};

} // namespace orvane::platform::scene

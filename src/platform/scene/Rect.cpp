/*
 * Works out emptiness, overlap, union, growth and rounding from a rectangle's edges, always
 * leaving the rectangle it is called on unchanged. A negative size counts as empty in containment,
 * intersection and union, so such a rectangle must be standardized first to take part. Only
 * integral does that itself.
 */
#include "platform/scene/Rect.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::scene {

bool Rect::isEmpty() const {
    // Infinite values count as empty, as do NaN, zero and negative sizes.
    return !(size.width > 0) || !(size.height > 0) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
           !std::isfinite(size.width) || !std::isfinite(size.height);
}

bool Rect::contains(Point p) const {
    return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::intersects(const Rect& other) const { return !intersection(other).isEmpty(); }

Rect Rect::intersection(const Rect& other) const {
    if (isEmpty() || other.isEmpty()) return {};
    double x0 = std::max(minX(), other.minX());
    double y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX());
    double y1 = std::min(maxY(), other.maxY());
    // Rectangles that merely share an edge do not overlap: x from 0 to 2 against 2 to 5 gives x0 =
    // x1 = 2.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::united(const Rect& other) const {
    if (other.isEmpty()) return *this;
    if (isEmpty()) return other;
    double x0 = std::min(minX(), other.minX());
    double y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX());
    double y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::outset(double dx, double dy) const {
    return {origin.x - dx, origin.y - dy, size.width + 2 * dx, size.height + 2 * dy};
}

Rect Rect::integral() const {
    Rect r = standardized();
    double x0 = std::floor(r.minX());
    double y0 = std::floor(r.minY());
    // The size comes from the rounded edges: x 0.5 with width 1 ends at 1.5, so it becomes 0 to 2.
    return {x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0};
}

Rect Rect::standardized() const {
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

} // namespace orvane::platform::scene

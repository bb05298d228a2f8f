/*
 * Does the plane arithmetic behind node placement: it composes transforms, maps points and
 * rectangles through them, and inverts them only after isInvertible agrees, so a collapsed
 * transform yields no value.
 */
#include "platform/scene/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::scene {

AffineTransform AffineTransform::operator*(const AffineTransform& m) const {
    return {a * m.a + c * m.b,       b * m.a + d * m.b,       a * m.c + c * m.d,
            b * m.c + d * m.d,       a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
}

Point AffineTransform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

// The extremes of all four mapped corners are needed because rotation or mirroring can make a
// different corner the leftmost or lowest.
Rect AffineTransform::apply(const Rect& r) const {
    Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                        apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool AffineTransform::isInvertible() const {
    double det = a * d - b * c;
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx) &&
           std::isfinite(ty) && std::isfinite(det) && std::abs(det) > 1e-12;
}

std::optional<AffineTransform> AffineTransform::inverted() const {
    if (!isInvertible()) return std::nullopt;
    double det = a * d - b * c;
    AffineTransform inv{d / det, -b / det, -c / det, a / det, 0, 0};
    // The inverse must send (tx, ty) back to the origin: with a = d = 2, b = c = 0 and tx = 10,
    // inv.a is 0.5 and inv.tx is -5.
    inv.tx = -(inv.a * tx + inv.c * ty);
    inv.ty = -(inv.b * tx + inv.d * ty);
    return inv;
}

} // namespace orvane::platform::scene

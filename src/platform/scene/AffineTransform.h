#pragma once

#include "platform/scene/Point.h"
#include "platform/scene/Rect.h"

#include <optional>

namespace orvane::platform::scene {

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    // The transform that applies `inner` first and then this one.
    AffineTransform operator*(const AffineTransform& inner) const;
    Point apply(Point p) const;
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;
    std::optional<AffineTransform> inverted() const;
    // Finite and not collapsing the plane onto a line.
    bool isInvertible() const;
};

} // namespace orvane::platform::scene

#pragma once

// An elliptic grove where trees may grow.

#include "world/ForestThemePoint.h"

#include <string>
#include <string_view>

namespace orvane {

struct ForestGrowableArea {
    enum class Density { dense, sparse };

    std::string id;
    Density density = Density::dense;
    ForestThemePoint center;
    double radiusX = 0;
    double radiusY = 0;

    bool operator==(const ForestGrowableArea&) const = default;

    // ((x − cx) ÷ max(radiusX, 0.001))² + ((y − cy) ÷ max(radiusY, 0.001))²: at most 1 inside.
    double normalizedDistanceSquared(double x, double y) const;
    bool contains(double x, double y) const { return normalizedDistanceSquared(x, y) <= 1; }
};

std::string_view toString(ForestGrowableArea::Density density);

} // namespace orvane

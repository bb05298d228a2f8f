/*
 * Measures a point's squared distance from a grove's centre in units of its radii, floored to
 * avoid dividing by zero, and names the densities.
 */
#include "world/layout/ForestGrowableArea.h"

#include <algorithm>

namespace orvane {

double ForestGrowableArea::normalizedDistanceSquared(double x, double y) const {
    double nx = (x - center.x) / std::max(radiusX, 0.001);
    double ny = (y - center.y) / std::max(radiusY, 0.001);
    return nx * nx + ny * ny;
}

std::string_view toString(ForestGrowableArea::Density density) {
    return density == ForestGrowableArea::Density::sparse ? "sparse" : "dense";
}

} // namespace orvane

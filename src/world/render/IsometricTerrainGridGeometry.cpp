#include "world/render/IsometricTerrainGridGeometry.h"

#include <algorithm>

namespace orvane {

ForestThemePoint IsometricTerrainGridGeometry::diamondPoint(double gridX, double gridY) const {
    double c = static_cast<double>(std::max<std::int64_t>(columns, 1));
    double r = static_cast<double>(std::max<std::int64_t>(rows, 1));
    double n = c + r;
    // u and v are cell indices: a cell's centre lands on whole numbers.
    double u = gridX * c - 0.5;
    double v = gridY * r - 0.5;
    return {(u - v) / n + 0.5, (u + v) / (n + 1) + 0.5 / n};
}

} // namespace orvane

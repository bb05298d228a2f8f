#pragma once

// The island's terrain grid drawn as an isometric diamond: cells twice as wide as high, column 0
// along the north-west edge, row 0 along the north-east edge.

#include "world/ForestThemePoint.h"

#include <cstdint>

namespace orvane {

struct IsometricTerrainGridGeometry {
    std::int64_t columns = 0;
    std::int64_t rows = 0;

    bool operator==(const IsometricTerrainGridGeometry&) const = default;

    // A grid position (fractions 0 … 1 along the columns and the rows) as fractions of the island
    // frame's width and height. Counts below 1 count as 1.
    ForestThemePoint diamondPoint(double gridX, double gridY) const;
};

} // namespace orvane

#pragma once

// The shape of a path tile, named by the sides through which the path leaves the cell.

#include "world/terrain/ForestTerrainDirection.h"

#include <optional>
#include <string_view>

namespace orvane {

enum class ForestPathTileVariant {
    straightNorthSouth,
    straightEastWest,
    cornerNorthEast,
    cornerEastSouth,
    cornerSouthWest,
    cornerWestNorth,
    endNorth,
    endEast,
    endSouth,
    endWest,
};

std::string_view toString(ForestPathTileVariant variant);
std::optional<ForestPathTileVariant> forestPathTileVariantFromString(std::string_view text);

ForestTerrainDirections connections(ForestPathTileVariant variant);
// The shape whose connections are exactly `directions`; none for a set no tile draws (such as
// three or four sides, or none).
std::optional<ForestPathTileVariant> matchingPathTileVariant(const ForestTerrainDirections& directions);

} // namespace orvane

#pragma once

// The shape of a pond tile, named by the sides of the pond rectangle the cell lies on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

enum class ForestWaterTileVariant {
    center,
    shoreNorth,
    shoreEast,
    shoreSouth,
    shoreWest,
    cornerNorthWest,
    cornerNorthEast,
    cornerSouthEast,
    cornerSouthWest,
};

std::string_view toString(ForestWaterTileVariant variant);
std::optional<ForestWaterTileVariant> forestWaterTileVariantFromString(std::string_view text);

// "assets/focus-forest-cozy-v2/terrain/modular/water-moss-b-<stored string>.png"
std::string assetPath(ForestWaterTileVariant variant);

// The shape of the cell (column, row) of the pond rectangle minColumn … maxColumn × minRow … maxRow.
// A pond is at least 3 × 3, so no cell lies on two opposite sides; should one, it reads as centre.
ForestWaterTileVariant matchingWaterTileVariant(std::int64_t column, std::int64_t row, std::int64_t minColumn,
                                                std::int64_t maxColumn, std::int64_t minRow, std::int64_t maxRow);

} // namespace orvane

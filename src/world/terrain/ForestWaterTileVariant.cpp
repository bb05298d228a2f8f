/*
 * Names the pond tile shapes, builds their image paths and picks a shape from a cell's place in
 * the pond rectangle. One table links enum and text: toString indexes it by enum value, parsing
 * searches it and casts the index back, and the image path embeds the entry.
 */
#include "world/terrain/ForestWaterTileVariant.h"

#include <array>

namespace orvane {

namespace {
// The entries must stay in the order of the enumerators, because the position is the enum value.
// Renaming an entry also changes the file that assetPath asks for.
constexpr std::array<std::string_view, 9> names{
    "center",
    "shore-north",
    "shore-east",
    "shore-south",
    "shore-west",
    "corner-north-west",
    "corner-north-east",
    "corner-south-east",
    "corner-south-west",
};
} // namespace

std::string_view toString(ForestWaterTileVariant variant) { return names[static_cast<std::size_t>(variant)]; }

std::optional<ForestWaterTileVariant> forestWaterTileVariantFromString(std::string_view text) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<ForestWaterTileVariant>(i);
    return std::nullopt;
}

std::string assetPath(ForestWaterTileVariant variant) {
    return "assets/focus-forest-cozy-v2/terrain/modular/water-moss-b-" + std::string(toString(variant)) + ".png";
}

ForestWaterTileVariant matchingWaterTileVariant(std::int64_t column, std::int64_t row, std::int64_t minColumn,
                                                std::int64_t maxColumn, std::int64_t minRow, std::int64_t maxRow) {
    bool north = row == minRow;
    bool east = column == maxColumn;
    bool south = row == maxRow;
    bool west = column == minColumn;
    using V = ForestWaterTileVariant;
    // From here on a cell has at most one of north and south and one of east and west, so two
    // sides together mean a corner.
    if ((north && south) || (east && west)) return V::center;
    // Corners are tested before plain shores. For columns 4 to 8 and rows 2 to 5, cell (4, 2) is
    // the north-west corner, (6, 2) north shore and (8, 4) east shore.
    if (north) return west ? V::cornerNorthWest : east ? V::cornerNorthEast : V::shoreNorth;
    if (south) return east ? V::cornerSouthEast : west ? V::cornerSouthWest : V::shoreSouth;
    if (east) return V::shoreEast;
    if (west) return V::shoreWest;
    return V::center;
}

} // namespace orvane

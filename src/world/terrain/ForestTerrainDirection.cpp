/*
 * Translates the four cell sides to and from lower-case names, and to and from one-cell moves on
 * the grid. Parsing compares the text with what toString returns, so the names are spelled in one
 * place. stepped and directionOfStep must agree on which axis and sign belongs to each side, since
 * the second recovers the side that the first moved towards.
 */
#include "world/terrain/ForestTerrainDirection.h"

namespace orvane {

std::string_view toString(ForestTerrainDirection direction) {
    switch (direction) {
    case ForestTerrainDirection::north: return "north";
    case ForestTerrainDirection::east: return "east";
    case ForestTerrainDirection::south: return "south";
    case ForestTerrainDirection::west: return "west";
    }
    // Reached only by a value that is none of the four enumerators, for instance after a bad cast.
    return "north";
}

std::optional<ForestTerrainDirection> forestTerrainDirectionFromString(std::string_view text) {
    // The match is exact, so "North" or an empty text gives no direction.
    for (auto direction : {ForestTerrainDirection::north, ForestTerrainDirection::east, ForestTerrainDirection::south,
                           ForestTerrainDirection::west})
        if (toString(direction) == text) return direction;
    return std::nullopt;
}

ForestGridCoordinate stepped(ForestGridCoordinate from, ForestTerrainDirection direction) {
    switch (direction) {
    // No grid bounds apply here: a step north from row 0 gives row -1.
    case ForestTerrainDirection::north: return {from.column, from.row - 1};
    case ForestTerrainDirection::east: return {from.column + 1, from.row};
    case ForestTerrainDirection::south: return {from.column, from.row + 1};
    case ForestTerrainDirection::west: return {from.column - 1, from.row};
    }
    return from;
}

std::optional<ForestTerrainDirection> directionOfStep(ForestGridCoordinate from, ForestGridCoordinate to) {
    // Differences in wrapping unsigned arithmetic: no overflow whatever the coordinates.
    std::uint64_t dc = static_cast<std::uint64_t>(to.column) - static_cast<std::uint64_t>(from.column);
    std::uint64_t dr = static_cast<std::uint64_t>(to.row) - static_cast<std::uint64_t>(from.row);
    // All bits set is what -1 becomes after wrapping: from row 5 to row 4 the difference is 4 - 5
    // = 2^64 - 1, hence north. Equal cells and diagonal pairs match none of the tests.
    constexpr std::uint64_t minusOne = ~std::uint64_t{0};
    if (dc == 0 && dr == minusOne) return ForestTerrainDirection::north;
    if (dc == 1 && dr == 0) return ForestTerrainDirection::east;
    if (dc == 0 && dr == 1) return ForestTerrainDirection::south;
    if (dc == minusOne && dr == 0) return ForestTerrainDirection::west;
    return std::nullopt;
}

} // namespace orvane

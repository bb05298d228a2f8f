/*
 * Translates path tile shapes to and from their text names and the sides they connect. One fixed
 * table answers all lookups: by position when the shape is known, by a scan from the top when the
 * name or the set of sides is.
 */
#include "world/terrain/ForestPathTileVariant.h"

#include <array>

namespace orvane {

namespace {

using D = ForestTerrainDirection;
using V = ForestPathTileVariant;

struct Entry {
    V variant;
    std::string_view name;
    ForestTerrainDirections connections;
};

// Table order is the order shapes are matched in.
const std::array<Entry, 10>& table() {
    static const std::array<Entry, 10> entries{{
        {V::straightNorthSouth, "straight-north-south", {D::north, D::south}},
        {V::straightEastWest, "straight-east-west", {D::east, D::west}},
        {V::cornerNorthEast, "corner-north-east", {D::north, D::east}},
        {V::cornerEastSouth, "corner-east-south", {D::east, D::south}},
        {V::cornerSouthWest, "corner-south-west", {D::south, D::west}},
        {V::cornerWestNorth, "corner-west-north", {D::west, D::north}},
        {V::endNorth, "end-north", {D::north}},
        {V::endEast, "end-east", {D::east}},
        {V::endSouth, "end-south", {D::south}},
        {V::endWest, "end-west", {D::west}},
    }};
    return entries;
}

// The enumerator's value is the row index, so the table must list shapes in the order of the enum:
// endNorth has value 6 and must be the seventh row.
const Entry& entry(V variant) { return table()[static_cast<std::size_t>(variant)]; }

} // namespace

std::string_view toString(ForestPathTileVariant variant) { return entry(variant).name; }

// The whole text must match exactly, including case; anything else gives none.
std::optional<ForestPathTileVariant> forestPathTileVariantFromString(std::string_view text) {
    for (const auto& e : table())
        if (e.name == text) return e.variant;
    return std::nullopt;
}

ForestTerrainDirections connections(ForestPathTileVariant variant) { return entry(variant).connections; }

// Sets are compared whole, so north alone gives endNorth and not a straight tile.
std::optional<ForestPathTileVariant> matchingPathTileVariant(const ForestTerrainDirections& directions) {
    for (const auto& e : table())
        if (e.connections == directions) return e.variant;
    return std::nullopt;
}

} // namespace orvane

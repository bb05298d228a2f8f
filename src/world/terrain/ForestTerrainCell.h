#pragma once

// What a terrain grid cell holds. A terrain map keeps only path and water cells; a cell missing
// from the map is grass.

#include "world/terrain/ForestPathTile.h"
#include "world/terrain/ForestWaterTileVariant.h"

namespace orvane {

struct ForestTerrainCell {
    enum class Kind { grass, path, water };

    Kind kind = Kind::grass;
    ForestPathTile pathTile;                                           // meaningful for path cells
    ForestWaterTileVariant waterTile = ForestWaterTileVariant::center; // meaningful for water cells

    static ForestTerrainCell grass() { return {}; }
    static ForestTerrainCell path(ForestPathTile tile) { return {Kind::path, tile, ForestWaterTileVariant::center}; }
    static ForestTerrainCell water(ForestWaterTileVariant tile) { return {Kind::water, {}, tile}; }

    bool isPath() const { return kind == Kind::path; }
    bool isWater() const { return kind == Kind::water; }

    bool operator==(const ForestTerrainCell&) const = default;
};

} // namespace orvane

/*
 * Pairs a path cell's shape with its look; a default tile runs north to south in look one.
 */
#pragma once

#include "world/terrain/ForestPathAppearanceVariant.h"
#include "world/terrain/ForestPathTileVariant.h"

namespace orvane {

struct ForestPathTile {
    ForestPathTileVariant topology = ForestPathTileVariant::straightNorthSouth;
    ForestPathAppearanceVariant appearance = ForestPathAppearanceVariant::one;

    bool operator==(const ForestPathTile&) const = default;
};

} // namespace orvane

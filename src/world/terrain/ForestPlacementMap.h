#pragma once

// Where things may stand in one clearing drawn on one terrain grid: trees only in the groves and
// clear of path, pond, landmark and reserved areas; shrubs clear of all of these too; decorations
// clear of path, pond and landmark but allowed in the central clearing. Also fits tree spawn
// points into the clearing, moving those that cannot grow or that crowd earlier ones.
//
// All positions are fractions of the island surface, x to the east and y to the south.

#include "world/ForestThemePoint.h"
#include "world/layout/ForestGrowableArea.h"
#include "world/layout/ForestLandmarkSlot.h"
#include "world/layout/ForestReservedArea.h"
#include "world/layout/ForestSpawnPoint.h"
#include "world/terrain/ForestPlacementRole.h"
#include "world/terrain/ForestPlacementSurfaceKind.h"
#include "world/terrain/ForestTerrainBlueprint.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ForestPlacementMap {
    std::string layoutID; // also seeds the sample grid
    std::int64_t columns = 0;
    std::int64_t rows = 0;
    ForestTerrainMap terrainCells; // for this columns × rows grid
    std::vector<ForestReservedArea> reservedAreas;
    std::vector<ForestGrowableArea> growableAreas;
    std::optional<ForestLandmarkSlot> landmark;

    bool operator==(const ForestPlacementMap&) const = default;

    // The map of `layoutID` on a columns × rows grid, its terrain rasterised from the layout's
    // blueprint (none when the layout has no blueprint). The counts are clamped to 12 … 40 as the
    // terrain is.
    static ForestPlacementMap forLayout(std::string layoutID, std::int64_t columns, std::int64_t rows,
                                        std::vector<ForestReservedArea> reservedAreas,
                                        std::vector<ForestGrowableArea> growableAreas,
                                        std::optional<ForestLandmarkSlot> landmark);

    bool canPlace(ForestPlacementRole role, double x, double y, double radius) const;
    // True when a path or water cell lies within `radius` of the point (a point inside a cell
    // touches it even with radius 0).
    bool touchesTerrain(double x, double y, double radius) const;
    ForestPlacementSurfaceKind surfaceKind(std::int64_t column, std::int64_t row) const;

    // The first points (all, or at most `limit`), in order, each kept or moved to the nearest free
    // sample point. Slots numbered above 200 are kept as they are. Shorter when free spots run out.
    std::vector<ForestSpawnPoint> fittedSpawnPoints(const std::vector<ForestSpawnPoint>& points,
                                                    std::optional<std::int64_t> limit) const;
    // The 36 × 36 jittered sample grid, seeded by the layout id, filtered by the tree test.
    std::vector<ForestThemePoint> freeSamplePoints() const;
};

// The point itself, then, for a positive radius, 12 points on the circle of that radius around it.
std::vector<ForestThemePoint> footprintSamplePoints(double x, double y, double radius);

// h = h × 31 + s over the Unicode scalar values of the id, wrapping in 64 bits.
std::int64_t layoutIDHash(std::string_view layoutID);

} // namespace orvane

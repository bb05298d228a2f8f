#include "world/layout/ForestValidationSet.h"

#include "world/layout/ForestSlotGeneration.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {
// How many cells around a terrain cell the near-terrain mask reaches. With at least 12 cells a
// side a cell is wider (1/40 at the least) than any radius below `nearRadiusLimit` (the slot
// test's 0.018, the decorations' 0.01 and 0.004), so only terrain in the point's own cell or its
// eight neighbours can touch it; a point on a cell border, whose cell rounding may pick either
// way, is still more than the radius from the cells two away.
constexpr std::int64_t nearReach = 1;
constexpr double nearRadiusLimit = 0.02;
} // namespace

ForestValidationSet::ForestValidationSet(const ForestLayoutTemplate& layoutTemplate)
    : ForestValidationSet(layoutTemplate.id, layoutTemplate.reservedAreas, layoutTemplate.growableAreas,
                          ForestSlotGeneration::landmark(layoutTemplate.id)) {}

ForestValidationSet::ForestValidationSet(const std::string& layoutID,
                                         const std::vector<ForestReservedArea>& reservedAreas,
                                         const std::vector<ForestGrowableArea>& growableAreas,
                                         const std::optional<ForestLandmarkSlot>& landmark) {
    for (std::int64_t size = smallestGrid; size <= largestGrid; ++size) {
        auto map = ForestPlacementMap::forLayout(layoutID, size, size, reservedAreas, growableAreas, landmark);
        std::vector<char> near(static_cast<std::size_t>(map.columns * map.rows));
        for (const auto& [cell, terrain] : map.terrainCells) {
            if (!terrain.isPath() && !terrain.isWater()) continue;
            for (auto row = std::max<std::int64_t>(cell.row - nearReach, 0);
                 row <= std::min(cell.row + nearReach, map.rows - 1); ++row)
                for (auto column = std::max<std::int64_t>(cell.column - nearReach, 0);
                     column <= std::min(cell.column + nearReach, map.columns - 1); ++column)
                    near[row * map.columns + column] = 1;
        }
        maps_.push_back(std::move(map));
        nearTerrain_.push_back(std::move(near));
    }
}

// Whether terrain lies close enough to the point that the map's own test must decide; when not,
// that test would answer no. Only for points on the island.
bool ForestValidationSet::mayTouchTerrain(std::size_t m, double x, double y) const {
    const auto& map = maps_[m];
    auto cell = [](double v, std::int64_t count) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(v * static_cast<double>(count)), 0, count - 1);
    };
    return nearTerrain_[m][cell(y, map.rows) * map.columns + cell(x, map.columns)] != 0;
}

bool ForestValidationSet::isClear(ForestPlacementRole role, double x, double y) const {
    return isClear(role, x, y, ForestSlotGeneration::clearanceRadius);
}

bool ForestValidationSet::isClear(ForestPlacementRole role, double x, double y, double radius) const {
    // The maps share everything but their grid, so the first takes the whole test and the others
    // can only add terrain. A point that passed the first lies on the island, so its window is
    // plainly representable. A radius the near-terrain mask was not made for asks every map.
    if (!maps_.front().canPlace(role, x, y, radius)) return false;
    bool masked = radius >= 0 && radius < nearRadiusLimit;
    for (std::size_t m = 1; m < maps_.size(); ++m)
        if ((!masked || mayTouchTerrain(m, x, y)) && maps_[m].touchesTerrain(x, y, radius)) return false;
    return true;
}

} // namespace orvane

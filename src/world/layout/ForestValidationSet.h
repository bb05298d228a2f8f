#pragma once

// A clearing's placement maps on the square grids 12 … 40, in that order: a point clear in all of
// them is clear on whatever grid a display draws the clearing. The slot generation tests every
// candidate point of a clearing against its set, and so does the decoration scatter.

#include "world/layout/ForestLayoutTemplate.h"
#include "world/terrain/ForestPlacementMap.h"
#include "world/terrain/ForestPlacementRole.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class ForestValidationSet {
public:
    static constexpr std::int64_t smallestGrid = 12;
    static constexpr std::int64_t largestGrid = 40;

    // The maps carry the template's id (for their terrain), reserved areas and groves, and the
    // clearing's well as landmark.
    explicit ForestValidationSet(const ForestLayoutTemplate& layoutTemplate);
    // The maps of `layoutID`'s terrain (none when it has no blueprint) with the given areas and
    // landmark.
    ForestValidationSet(const std::string& layoutID, const std::vector<ForestReservedArea>& reservedAreas,
                        const std::vector<ForestGrowableArea>& growableAreas,
                        const std::optional<ForestLandmarkSlot>& landmark);

    const std::vector<ForestPlacementMap>& maps() const { return maps_; }
    // The map of the size × size grid, 12 … 40.
    const ForestPlacementMap& map(std::int64_t size) const { return maps_.at(size - smallestGrid); }

    // Whether the placement test for `role` with radius 0.018 passes in every map.
    bool isClear(ForestPlacementRole role, double x, double y) const;
    // The same with another clearance radius.
    bool isClear(ForestPlacementRole role, double x, double y, double radius) const;

private:
    bool mayTouchTerrain(std::size_t map, double x, double y) const;

    std::vector<ForestPlacementMap> maps_;
    std::vector<std::vector<char>> nearTerrain_; // per map, by row × columns + column
};

} // namespace orvane

#pragma once

// The fixed dressing of one layout besides its trees: the landmark, the painted path, surface
// patches and the decoration sprites that appear as the forest fills.

#include "world/dressing/ForestDecorationSlot.h"
#include "world/dressing/ForestSurfaceFeature.h"
#include "world/layout/ForestLandmarkSlot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct ForestLayoutEnvironment {
    std::string id; // the layout it dresses
    std::string pathAssetPath;
    std::vector<ForestSurfaceFeature> surfaceFeatures;
    ForestLandmarkSlot landmark;
    std::vector<ForestDecorationSlot> decorationSlots; // at most 128, numbered 1 … k

    bool operator==(const ForestLayoutEnvironment&) const = default;

    // The slots revealed at a tree count (taken as 0 … 100), in stored order.
    std::vector<ForestDecorationSlot> visibleDecorationSlots(std::int64_t treeCount) const;
};

} // namespace orvane

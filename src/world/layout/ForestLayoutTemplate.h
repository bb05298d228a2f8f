#pragma once

// One laid-out clearing: its tree slots, the groves where trees grow and the areas kept free.

#include "world/layout/ForestGrowableArea.h"
#include "world/layout/ForestReservedArea.h"
#include "world/layout/ForestSpawnPoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct ForestLayoutTemplate {
    std::string id;
    std::string displayName;
    std::vector<ForestSpawnPoint> treeSlots;
    std::vector<ForestReservedArea> reservedAreas;
    std::vector<ForestGrowableArea> growableAreas;

    bool operator==(const ForestLayoutTemplate&) const = default;

    // Whether `slot` may stand at position `index` (from 0) of this template's slot list: numbered
    // index + 1, some allowed type, inside 0.02 … 0.98, width scale 0.9 … 1.1, in no reserved
    // polygon, and — for the first 200 slots, which are the groves' own — inside a grove.
    bool isValidTreeSlot(const ForestSpawnPoint& slot, std::int64_t index) const;
};

} // namespace orvane

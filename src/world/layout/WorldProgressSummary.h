#pragma once

// How far the current forest of the first world has grown: its number (from 1), its trees and
// its capacity.

#include "world/layout/ForestSlice.h"

#include <cstdint>

namespace orvane {

struct WorldProgressSummary {
    std::int64_t worldNumber = 1;
    std::int64_t completedElements = 0;
    std::int64_t capacity = 0;

    bool operator==(const WorldProgressSummary&) const = default;

    static WorldProgressSummary of(const ForestSlice& slice) {
        return {slice.index + 1, static_cast<std::int64_t>(slice.objects.size()),
                static_cast<std::int64_t>(slice.layout.treeSlots.size())};
    }
};

} // namespace orvane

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

    // How full the chapter is, 0…1: empty without capacity, full once it holds its capacity or
    // more.
    double fraction() const {
        if (capacity < 1) return 0;
        const double f = static_cast<double>(completedElements) / static_cast<double>(capacity);
        return f < 0 ? 0 : f >= 1 ? 1 : f;
    }
    // Places still free; never below 0.
    std::int64_t placesRemaining() const { return capacity > completedElements ? capacity - completedElements : 0; }

    static WorldProgressSummary of(const ForestSlice& slice) {
        return {slice.index + 1, static_cast<std::int64_t>(slice.objects.size()),
                static_cast<std::int64_t>(slice.layout.treeSlots.size())};
    }
};

} // namespace orvane

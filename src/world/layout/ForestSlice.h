#pragma once

// The forest being filled now: its index (0 for the first), the template that lays it out, and
// its objects in planting order, never more than the template has slots.

#include "model/world/WorldObject.h"
#include "world/layout/ForestLayoutTemplate.h"

#include <cstdint>
#include <vector>

namespace orvane {

struct ForestSlice {
    std::int64_t index = 0;
    ForestLayoutTemplate layout;
    std::vector<WorldObject> objects;

    bool operator==(const ForestSlice&) const = default;
};

} // namespace orvane

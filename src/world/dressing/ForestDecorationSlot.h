#pragma once

// One small decoration sprite of a layout, shown once the forest holds enough trees.

#include "world/dressing/ForestDecorationKind.h"

#include <cstdint>
#include <string>

namespace orvane {

struct ForestDecorationSlot {
    std::string id; // "<layout id>/detail-001" …
    ForestDecorationKind kind = ForestDecorationKind::shrub;
    std::string assetPath;
    double x = 0; // fractions of the island
    double y = 0;
    double widthScale = 0;           // of the island width
    std::int64_t depthPriority = 0;  // the slot's number, from 1
    std::int64_t revealAtTreeCount = 0; // 0, 25, 50, 75 or 100

    bool operator==(const ForestDecorationSlot&) const = default;
};

} // namespace orvane

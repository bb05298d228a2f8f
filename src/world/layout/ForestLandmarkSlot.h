#pragma once

// The landmark sprite of a layout (the water well), placed at a fixed point of the island.

#include <cstdint>
#include <string>

namespace orvane {

struct ForestLandmarkSlot {
    std::string id;
    std::string assetPath;
    double x = 0;
    double y = 0;
    double widthScale = 0;
    std::int64_t depthPriority = 0;

    bool operator==(const ForestLandmarkSlot&) const = default;
};

} // namespace orvane

#pragma once

// One of the seven props that dress a pond.

#include <cstdint>
#include <string>

namespace orvane {

struct ForestPondDecoration {
    std::string id;
    std::string assetPath;
    double x = 0; // fraction of the island width
    double y = 0; // fraction of the island height
    double widthScale = 0;
    std::int64_t depthPriority = 0;
    bool castsShadow = false;
    bool anchorsToFootprint = false;

    bool operator==(const ForestPondDecoration&) const = default;
};

} // namespace orvane

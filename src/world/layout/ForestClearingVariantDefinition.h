#pragma once

// One of the four forest clearings: its names, the seed of its slots, and the recipe of its
// terrain (a winding path polyline and a pond), all in fractions of the island surface.

#include "world/ForestThemePoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct ForestClearingVariantDefinition {
    std::string id;
    std::string displayName;
    std::string variantName;
    std::int64_t seed = 0;
    std::vector<ForestThemePoint> pathPoints;
    double pathWidthScale = 1.0;
    ForestThemePoint pondCenter;
    double pondWidthFraction = 0;
    double pondHeightFraction = 0;

    bool operator==(const ForestClearingVariantDefinition&) const = default;
};

} // namespace orvane

#pragma once

// A painted patch of the island surface: an outline or centre line with a colour.

#include "world/ForestThemePoint.h"
#include "world/dressing/ForestSurfaceFeatureKind.h"

#include <string>
#include <vector>

namespace orvane {

struct ForestSurfaceFeature {
    std::string id;
    ForestSurfaceFeatureKind kind = ForestSurfaceFeatureKind::path;
    std::vector<ForestThemePoint> points; // fractions of the island
    double width = 0;
    std::string colorHex;
    double opacity = 0;

    bool operator==(const ForestSurfaceFeature&) const = default;
};

} // namespace orvane

#pragma once

// The three soft light zones laid over the island's terrain: light from the upper left, a
// transition through the middle and shade to the lower right.

#include "platform/scene/Color.h"
#include "platform/scene/Point.h"
#include "platform/scene/Size.h"

#include <string>
#include <vector>

namespace orvane {

struct ForestWallpaperTerrainLightZone {
    std::string id;
    platform::scene::Point center;  // fractions of the island
    platform::scene::Size size;     // fractions of the island
    platform::scene::Color overlayColor;
    double targetLuminanceDelta = 0;

    bool operator==(const ForestWallpaperTerrainLightZone&) const = default;

    // "upper-left-light", "center-transition" and "lower-right-shade", in that order.
    static const std::vector<ForestWallpaperTerrainLightZone>& zones();
};

} // namespace orvane

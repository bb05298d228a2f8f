#pragma once

// One picture placed on the map. Its coordinate space is required: a sprite has no default.

#include "platform/foundation/JsonFwd.h"
#include "world/theme/ForestThemeCoordinateSpace.h"

#include <string>

namespace orvane {

struct ForestThemeSpriteLayer {
    std::string id;
    std::string assetPath;
    double x = 0;
    double y = 0;
    double width = 0;
    double opacity = 0;
    double zPosition = 0;
    ForestThemeCoordinateSpace coordinateSpace = ForestThemeCoordinateSpace::map;

    bool operator==(const ForestThemeSpriteLayer&) const = default;

    static ForestThemeSpriteLayer fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

#pragma once

// The art set of the island: ground tiles, shadows, the colours of the surface and of the two
// visible side faces, and optionally the edge and the backdrop. Themes without one of their own
// are drawn with `defaultEnvironment()`.

#include "platform/foundation/JsonFwd.h"
#include "world/dressing/ForestBackdropStyle.h"
#include "world/dressing/ForestIslandEdgeStyle.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct ForestThemeEnvironment {
    std::string id;
    std::vector<std::string> terrainAssetPaths;
    std::string objectShadowAssetPath;
    std::string islandShadowAssetPath;
    std::string surfaceColorHex;
    std::string leftDepthColorHex;
    std::string rightDepthColorHex;
    std::optional<ForestIslandEdgeStyle> islandEdgeStyle;
    std::optional<ForestBackdropStyle> backdropStyle;

    bool operator==(const ForestThemeEnvironment&) const = default;

    // The seven plain keys are required; a style may be missing or null, but a present one must
    // be complete.
    static ForestThemeEnvironment fromJSON(const Json& json);
    Json toJSON() const;

    // "cozy-forest-v2", built once.
    static const ForestThemeEnvironment& defaultEnvironment();
};

} // namespace orvane

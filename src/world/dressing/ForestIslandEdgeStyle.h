#pragma once

// The look of the island's edge: its two side faces, the grass lip along the upper rim and the
// island's shadow.

#include "platform/foundation/JsonFwd.h"

#include <string>

namespace orvane {

struct ForestIslandEdgeStyle {
    std::string leftDepthColorHex;
    std::string rightDepthColorHex;
    std::string grassLipColorHex;
    double depthFraction = 0; // depth of the side faces, a factor
    std::string soilMaterialAssetPath;
    std::string grassLipAssetPath;
    std::string islandShadowAssetPath;

    bool operator==(const ForestIslandEdgeStyle&) const = default;

    // Every key is required; there are no defaults.
    static ForestIslandEdgeStyle fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

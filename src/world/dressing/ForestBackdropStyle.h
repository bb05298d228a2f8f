#pragma once

// The canopy drawn behind the island, with an ambient tint and a glow.

#include "platform/foundation/JsonFwd.h"

#include <string>

namespace orvane {

struct ForestBackdropStyle {
    std::string canopyAssetPath;
    double canopyOpacity = 0;
    double visibleHeightFraction = 0;
    double topFadeFraction = 0;
    std::string ambientTintColorHex;
    double ambientTintOpacity = 0;
    std::string glowColorHex;
    double glowOpacity = 0;

    bool operator==(const ForestBackdropStyle&) const = default;

    // Every key is required; there are no defaults.
    static ForestBackdropStyle fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

#pragma once

// The origin and the two axis vectors that project map coordinates into the map area.

#include "platform/foundation/JsonFwd.h"

namespace orvane {

struct ForestThemeMapProjection {
    double originX = 0;
    double originY = 0;
    double xAxisX = 0;
    double xAxisY = 0;
    double yAxisX = 0;
    double yAxisY = 0;

    bool operator==(const ForestThemeMapProjection&) const = default;

    static ForestThemeMapProjection fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

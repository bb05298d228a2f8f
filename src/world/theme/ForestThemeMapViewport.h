#pragma once

// Where the map lies in the scene, as fractions of the scene.

#include "platform/foundation/JsonFwd.h"

namespace orvane {

struct ForestThemeMapViewport {
    double widthFraction = 0;
    double heightFraction = 0;
    double centerX = 0;
    double centerY = 0;

    bool operator==(const ForestThemeMapViewport&) const = default;

    static ForestThemeMapViewport fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

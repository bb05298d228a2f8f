#pragma once

// Frame rates of the ambient animation, normally and while rendering is throttled.

#include "platform/foundation/JsonFwd.h"

namespace orvane {

struct ForestThemeAnimation {
    double ambientFramesPerSecond = 0;
    double throttledFramesPerSecond = 0;

    bool operator==(const ForestThemeAnimation&) const = default;

    static ForestThemeAnimation fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

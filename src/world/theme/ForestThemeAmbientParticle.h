#pragma once

// One drifting particle of the ambient animation.

#include "platform/foundation/JsonFwd.h"

namespace orvane {

struct ForestThemeAmbientParticle {
    double x = 0;
    double y = 0;
    double radiusX = 0;
    double radiusY = 0;
    double phase = 0;

    bool operator==(const ForestThemeAmbientParticle&) const = default;

    static ForestThemeAmbientParticle fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

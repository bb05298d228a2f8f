#pragma once

// A point of the forest. On the island surface both coordinates are fractions 0 … 1, x growing
// eastwards and y southwards.

#include "platform/foundation/JsonFwd.h"

namespace orvane {

struct ForestThemePoint {
    double x = 0;
    double y = 0;

    bool operator==(const ForestThemePoint&) const = default;

    // Always an object with "x" and "y"; a two-element array is refused.
    static ForestThemePoint fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

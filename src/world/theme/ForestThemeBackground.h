#pragma once

// The two colours of the wallpaper's background gradient, as hex text ("#202B24").

#include "platform/foundation/JsonFwd.h"

#include <string>

namespace orvane {

struct ForestThemeBackground {
    std::string topColorHex;
    std::string bottomColorHex;

    bool operator==(const ForestThemeBackground&) const = default;

    static ForestThemeBackground fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

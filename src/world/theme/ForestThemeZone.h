#pragma once

// A zone of the map; spawn points name their zone by its id.

#include "platform/foundation/JsonFwd.h"

#include <string>

namespace orvane {

struct ForestThemeZone {
    std::string id;
    std::string displayName;
    std::string colorHex;

    bool operator==(const ForestThemeZone&) const = default;

    static ForestThemeZone fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

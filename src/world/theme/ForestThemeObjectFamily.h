#pragma once

// A kind of tree offered for choice; it may be asked for in place of a species id and plants
// the species `treeSpeciesID`.

#include "platform/foundation/JsonFwd.h"

#include <string>

namespace orvane {

struct ForestThemeObjectFamily {
    std::string id;
    std::string displayName;
    std::string treeSpeciesID;

    bool operator==(const ForestThemeObjectFamily&) const = default;

    static ForestThemeObjectFamily fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

#pragma once

// One tile picture of a tile layer. An absent list of detail pictures differs from an empty one.

#include "platform/foundation/JsonFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct ForestThemeTile {
    std::string id;
    std::string assetPath;
    std::optional<std::vector<std::string>> detailAssetPaths;
    double x = 0;
    double y = 0;
    double width = 0;
    double opacity = 0;
    double zOffset = 0;

    bool operator==(const ForestThemeTile&) const = default;

    static ForestThemeTile fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

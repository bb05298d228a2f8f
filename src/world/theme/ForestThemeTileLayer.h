/*
 * Plain values that put one opacity and one stacking position on a list of tiles; equality takes
 * the order of the tiles into account.
 */
#pragma once

// A group of tiles drawn together.

#include "platform/foundation/JsonFwd.h"
#include "world/theme/ForestThemeTile.h"

#include <string>
#include <vector>

namespace orvane {

struct ForestThemeTileLayer {
    std::string id;
    double opacity = 0;
    double zPosition = 0;
    std::vector<ForestThemeTile> tiles;

    bool operator==(const ForestThemeTileLayer&) const = default;

    static ForestThemeTileLayer fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

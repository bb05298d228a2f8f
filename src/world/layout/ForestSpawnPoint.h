#pragma once

// One place where a world object may stand: a tree slot of a layout template, a spawn point of the
// theme file, or an entry of a render state's slot override. Identified by `id`; slot ids are what
// world objects keep as their placement.

#include "platform/foundation/JsonFwd.h"
#include "world/ObjectType.h"
#include "world/layout/ForestSpawnCoordinateSpace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct ForestSpawnPoint {
    std::string id;
    double x = 0;
    double y = 0;
    std::string zoneId{};
    std::vector<ObjectType> allowedTypes{};
    double radius = 0.045;
    ForestSpawnCoordinateSpace coordinateSpace = ForestSpawnCoordinateSpace::surface;
    std::optional<std::int64_t> priority{};
    double treeWidthScale = 1.0;

    bool operator==(const ForestSpawnPoint&) const = default;

    // Requires "id", "x", "y", "zoneId" and "allowedTypes"; the others fall back to the defaults
    // above when missing or null. No range is checked here: that is the theme's validation.
    static ForestSpawnPoint fromJSON(const Json& json);
    // Writes the nine keys in field order, leaving out an absent priority.
    Json toJSON() const;
};

} // namespace orvane

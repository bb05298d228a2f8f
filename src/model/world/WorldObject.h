#pragma once

// One thing planted in a world when a focus session completes; so far always a tree.

#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/UUID.h"
#include "world/ObjectType.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

struct WorldObject {
    UUID id;
    std::string worldID = "tannewyk"; // never blank once read
    ObjectType type = ObjectType::tree;
    Date createdAt;
    UUID createdFromSessionId;
    std::optional<UUID> projectId;
    std::optional<std::string> placementId; // the layout slot it stands on
    double positionX = 0;
    double positionY = 0;
    std::int64_t growthStage = 0;
    double plannedDurationSeconds = 0;
    std::string treeSpeciesID = "oak"; // one that species resolution knows

    bool operator==(const WorldObject&) const = default;

    // A missing or null "worldID" is the default world, and the id is trimmed (blank: default);
    // a missing or null "treeSpeciesID" is "oak", and any species id is stored as the id it
    // resolves to. Everything else is required and stored as read.
    static WorldObject fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

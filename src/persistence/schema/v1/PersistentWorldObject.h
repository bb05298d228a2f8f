#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct WorldObject;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// The stored form of one planted world object, one row per object id.
struct PersistentWorldObject {
    std::optional<std::int64_t> rowID;

    UUID id;
    std::optional<std::string> worldID;
    std::string typeRawValue;
    Date createdAt;
    UUID createdFromSessionId;
    std::optional<UUID> projectId;
    std::optional<std::string> placementId;
    double positionX = 0;
    double positionY = 0;
    std::int64_t growthStage = 0;
    double plannedDurationSeconds = 0;
    std::string treeSpeciesID;

    PersistentWorldObject() = default;
    explicit PersistentWorldObject(const WorldObject& object);
    // Every object read names a world and a species the program knows.
    WorldObject worldObject() const;

    static const EntityDescription& entity();
    static PersistentWorldObject read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV1

#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
class RowReader;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// The attributes of a stored world object that the placement upgrade of every opening decides
// on, read from the world-object table without the rest; it is only read, never written.
struct PersistentWorldObjectPlacement {
    std::optional<std::int64_t> rowID;

    UUID id;
    std::optional<std::string> worldID;
    std::string typeRawValue;
    Date createdAt;
    std::optional<std::string> placementId;

    static const EntityDescription& entity();
    // Missing values read as PersistentWorldObject reads them.
    static PersistentWorldObjectPlacement read(RowReader& row);
};

} // namespace orvane::ORVANESchemaV1

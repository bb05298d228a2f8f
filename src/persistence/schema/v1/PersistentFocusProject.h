#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// A project as the first schema stored it. Only older stores hold this shape; the second schema
// adds an icon and a description and carries the conversions.
struct PersistentFocusProject {
    std::optional<std::int64_t> rowID;

    UUID id;
    std::string name;
    std::string colorHex;
    std::string assignedZoneId;
    std::string preferredObjectFamily;
    std::optional<std::string> folderBookmarkData;
    std::optional<std::string> folderLastKnownPath;
    std::string nameModeRawValue = "custom";
    std::optional<std::int64_t> preferredFocusMinutes;
    Date createdAt;
    std::optional<Date> archivedAt;

    static const EntityDescription& entity();
    static PersistentFocusProject read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV1

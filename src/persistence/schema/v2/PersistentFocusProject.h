/*
 * Holds a project's columns as plain values between the store and the FocusProject conversion. An
 * unknown name mode or a minute count out of range can therefore sit here, and is settled only by
 * focusProject.
 */
#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct FocusProject;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV2 {

// One project, one row per project id; the first schema's project with an icon and a description.
struct PersistentFocusProject {
    // Not among the entity's attributes; neither read nor write touches it.
    std::optional<std::int64_t> rowID;

    UUID id;
    std::string name;
    std::string colorHex;
    std::optional<std::string> iconName;
    std::optional<std::string> projectDescription;
    std::string assignedZoneId;
    std::string preferredObjectFamily;
    // Gives a folder link only together with folderLastKnownPath; either one alone is ignored by
    // focusProject.
    std::optional<std::string> folderBookmarkData;
    std::optional<std::string> folderLastKnownPath;
    std::string nameModeRawValue = "custom";
    std::optional<std::int64_t> preferredFocusMinutes;
    Date createdAt;
    std::optional<Date> archivedAt;

    PersistentFocusProject() = default;
    explicit PersistentFocusProject(const FocusProject& project);
    FocusProject focusProject() const;

    static const EntityDescription& entity();
    static PersistentFocusProject read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV2

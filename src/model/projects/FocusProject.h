#pragma once

#include "model/projects/ProjectFolderLink.h"
#include "model/projects/ProjectNameMode.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// A project that focus sessions count for.
struct FocusProject {
    UUID id;
    std::string name;
    std::string colorHex;                 // "#" and six hex digits once normalised
    std::string preferredObjectFamily;    // a species id or an object-family id of the theme
    std::optional<std::string> iconName;
    std::optional<std::string> projectDescription;
    std::optional<ProjectFolderLink> folderLink;
    ProjectNameMode nameMode = ProjectNameMode::custom;
    std::optional<std::int64_t> preferredFocusMinutes;
    Date createdAt;
    std::optional<Date> archivedAt;

    bool operator==(const FocusProject&) const = default;

    static FocusProject fromJSON(const Json& json);
    Json toJSON() const;

    // Work, Study, Personal and Deep Work, which a new installation starts with.
    static const std::vector<FocusProject>& defaultProjects();

    // Nothing when the project may be saved, else the sentence that says why not.
    std::optional<std::string> validationMessage() const;
};

} // namespace orvane

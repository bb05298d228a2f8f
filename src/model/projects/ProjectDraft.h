#pragma once

#include "model/projects/FocusProject.h"
#include "platform/foundation/Date.h"

#include <filesystem>
#include <optional>

namespace orvane {

// The editable copy of a project. Never stored.
struct ProjectDraft {
    FocusProject project;
    bool isNew = false;                                     // saving creates the project
    std::optional<std::filesystem::path> pendingFolderURL;  // chosen, not linked yet

    bool operator==(const ProjectDraft&) const = default;

    // A fresh "New Project" with a new id, created at `now`.
    static ProjectDraft newProject(Date now);
};

} // namespace orvane

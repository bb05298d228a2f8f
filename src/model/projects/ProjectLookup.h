#pragma once

#include "model/projects/FocusProject.h"
#include "platform/foundation/UUID.h"

#include <optional>
#include <vector>

namespace orvane {

// The first project of `projects` with the id; none for no id or an id that none of them has.
inline std::optional<FocusProject> projectWithID(const std::vector<FocusProject>& projects, const std::optional<UUID>& id) {
    if (!id) return std::nullopt;
    for (const auto& project : projects)
        if (project.id == *id) return project;
    return std::nullopt;
}

} // namespace orvane

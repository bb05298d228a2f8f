#pragma once

#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// One project's row of a period: its completed focus sessions and the objects planted for it.
struct DashboardProjectMetrics {
    std::optional<UUID> projectID; // none for the row of sessions and objects without a project
    std::string projectName;
    std::string colorHex;
    double focusSeconds = 0;
    std::int64_t completedSessions = 0;
    std::int64_t plantedObjects = 0;

    bool operator==(const DashboardProjectMetrics&) const = default;

    // The id text, or "unassigned".
    std::string id() const;
};

} // namespace orvane

#pragma once

#include "platform/foundation/UUID.h"

#include <optional>
#include <string>

namespace orvane {

// The focused time of one project over a day or a run of days.
struct DashboardProjectFocusSegment {
    std::optional<UUID> projectID; // none for sessions without a project
    std::string projectName;
    std::string colorHex;
    double focusSeconds = 0;

    bool operator==(const DashboardProjectFocusSegment&) const = default;

    // The id text, or "unassigned".
    std::string id() const;
};

} // namespace orvane

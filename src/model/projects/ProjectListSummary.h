#pragma once

#include "platform/foundation/UUID.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvane {

struct FocusSession;

// The totals of one project shown in the project list.
struct ProjectListSummary {
    std::int64_t completedSessions = 0;
    double focusSeconds = 0;

    bool operator==(const ProjectListSummary&) const = default;

    // Completed focus sessions with a project, counted per project; projects without one are
    // left out.
    static std::map<UUID, ProjectListSummary> summariesByProject(const std::vector<FocusSession>& sessions);

    // "3 sessions · 1h 5m".
    std::string summaryText() const;
};

} // namespace orvane

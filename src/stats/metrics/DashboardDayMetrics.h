#pragma once

#include "platform/foundation/Date.h"
#include "stats/metrics/DashboardProjectFocusSegment.h"

#include <cstdint>
#include <vector>

namespace orvane {

// The focus of one calendar day: its focused time, completed focus sessions, planted objects and
// the focused time by project.
struct DashboardDayMetrics {
    Date day; // the start of the day; also what identifies the record
    double focusSeconds = 0;
    std::int64_t completedFocusSessions = 0;
    std::int64_t plantedObjects = 0;
    // More seconds first, equal seconds by identity ("unassigned" after every project).
    std::vector<DashboardProjectFocusSegment> projectSegments;

    bool operator==(const DashboardDayMetrics&) const = default;
};

} // namespace orvane

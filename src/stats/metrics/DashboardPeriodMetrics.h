#pragma once

#include <cstdint>

namespace orvane {

// A period's completed focus time and its completed and cancelled focus sessions.
struct DashboardPeriodMetrics {
    double focusSeconds = 0;
    std::int64_t completedSessions = 0;
    std::int64_t cancelledSessions = 0;

    bool operator==(const DashboardPeriodMetrics&) const = default;
};

} // namespace orvane

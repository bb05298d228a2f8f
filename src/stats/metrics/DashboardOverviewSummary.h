#pragma once

#include <cstdint>

namespace orvane {

// The overview of a period: its completed focus sessions and the objects planted in it.
struct DashboardOverviewSummary {
    double focusSeconds = 0;
    std::int64_t completedSessions = 0;
    std::int64_t worldElements = 0;
    std::int64_t daysWithFocus = 0;
    double medianSessionSeconds = 0; // 0 without sessions

    bool operator==(const DashboardOverviewSummary&) const = default;
};

} // namespace orvane

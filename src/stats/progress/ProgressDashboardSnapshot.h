#pragma once

#include "stats/metrics/DashboardDayMetrics.h"
#include "stats/metrics/DashboardOverviewSummary.h"
#include "stats/metrics/DashboardPeriodMetrics.h"
#include "stats/metrics/DashboardProjectMetrics.h"
#include "stats/metrics/GentleInsight.h"

#include <cstdint>
#include <vector>

namespace orvane {

// Every figure one drawing of the Progress page shows. The last 14 days and the insights do not
// depend on the period; everything else is limited to it.
struct ProgressDashboardSnapshot {
    DashboardOverviewSummary summary;
    DashboardPeriodMetrics periodMetrics;
    std::vector<DashboardDayMetrics> recentDays; // 13 days ago … today
    std::vector<DashboardProjectFocusSegment> recentProjectSegments;
    std::int64_t recentDaysChartMaximumMinutes = 60;
    std::vector<DashboardProjectMetrics> projectMetrics;
    std::vector<GentleInsight> gentleInsights;
    double maximumProjectFocusSeconds = 1; // never below 1

    bool operator==(const ProgressDashboardSnapshot&) const = default;
};

} // namespace orvane

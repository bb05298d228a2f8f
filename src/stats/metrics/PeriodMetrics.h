#pragma once

// The figures of a stretch of time: the overview, the totals with the completion rate, one row
// per project and the four blocks of the day.

#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Calendar.h"
#include "stats/metrics/DashboardOverviewSummary.h"
#include "stats/metrics/DashboardPeriodMetrics.h"
#include "stats/metrics/DashboardProjectMetrics.h"
#include "stats/metrics/DashboardTimeBlock.h"
#include "stats/metrics/DayMetrics.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

// Intervals here include both ends.

// The completed focus sessions whose reference time lies in `interval`, and the objects planted
// in it.
DashboardOverviewSummary makeOverviewSummary(const platform::DateInterval& interval,
                                             const std::vector<FocusSession>& sessions,
                                             const std::vector<WorldObject>& objects,
                                             const platform::Calendar& calendar);

// The period's focus sessions: completed (count and seconds) and cancelled (count).
DashboardPeriodMetrics makePeriodMetrics(const platform::DateInterval& interval,
                                         const std::vector<FocusSession>& sessions);

// completed ÷ (completed + cancelled) as a whole percentage; 0 without either.
std::int64_t completionRatePercent(std::int64_t completedSessions, std::int64_t cancelledSessions);

// One row per project among the completed focus sessions and the objects, in project order. Dates
// are not looked at: the caller passes the period's share.
std::vector<DashboardProjectMetrics> makeProjectMetrics(const std::vector<FocusSession>& sessions,
                                                        const std::vector<WorldObject>& objects,
                                                        const std::vector<FocusProject>& projects);

// The row of one project (or of none) over completed focus sessions and objects.
DashboardProjectMetrics makeProjectMetricsRow(const std::optional<UUID>& projectID, const ProjectsByID& projects,
                                              const std::vector<FocusSession>& completedSessions,
                                              const std::vector<WorldObject>& objects);

// Puts rows in project order.
void sortProjectMetrics(std::vector<DashboardProjectMetrics>& rows);

// The four blocks of the day, by the hour in which each completed focus session started.
std::array<DashboardTimeBlock, 4> makeTimeBlocks(const std::vector<FocusSession>& sessions,
                                                 const platform::Calendar& calendar);

// The median of the values (reordered): the middle one, or the mean of the two middle ones; 0 for
// none.
double medianOf(std::vector<double>& values);

} // namespace orvane

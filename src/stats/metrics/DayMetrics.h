#pragma once

// One calendar day's focus, split by project, and the figures the recent-days chart reads from a
// run of days.

#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Calendar.h"
#include "stats/metrics/DashboardDayMetrics.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace orvane {

// Projects by id; of two projects with one id the first in the list is kept.
using ProjectsByID = std::map<UUID, FocusProject>;
ProjectsByID projectsByID(const std::vector<FocusProject>& projects);

// The day of `date` in `calendar`, from the whole history and all objects, in any order: the
// completed focus sessions whose reference time lies on it and the objects planted on it.
DashboardDayMetrics makeDayMetrics(Date date, const std::vector<FocusSession>& sessions,
                                   const std::vector<WorldObject>& objects, const std::vector<FocusProject>& projects,
                                   const platform::Calendar& calendar);

// One project's segment: the counted seconds of `sessions`, named and coloured from `projects`.
DashboardProjectFocusSegment makeProjectFocusSegment(const std::optional<UUID>& projectID,
                                                     const std::vector<FocusSession>& sessions,
                                                     const ProjectsByID& projects);
// The same from seconds already summed.
DashboardProjectFocusSegment makeProjectFocusSegment(const std::optional<UUID>& projectID, double focusSeconds,
                                                     const ProjectsByID& projects);

// One segment per project over all the days, named after the project's first segment, in project
// order.
std::vector<DashboardProjectFocusSegment> mergeProjectSegments(const std::vector<DashboardDayMetrics>& days);

// The top of the minutes axis: 60 without focus, else the best day's minutes plus 15 % rounded up
// to a step of 30, 60 or 120.
std::int64_t chartMaximumMinutes(const std::vector<DashboardDayMetrics>& days);

// The last day with focused time, or none.
std::optional<DashboardDayMetrics> latestFocusedDay(const std::vector<DashboardDayMetrics>& days);

// Puts a day's segments in their order (seconds, then identity).
void sortDaySegments(std::vector<DashboardProjectFocusSegment>& segments);

} // namespace orvane

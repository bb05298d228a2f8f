#pragma once

// Up to three gentle insights over the whole history: this week against the same point of last
// week, the block of the day the user focuses in most, and the project that took the largest
// share of the last 30 days.

#include "model/session/FocusSession.h"
#include "platform/foundation/Calendar.h"
#include "stats/metrics/DashboardTimeBlock.h"
#include "stats/metrics/GentleInsight.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// A project's display name for an id, or for none.
using ProjectNameLookup = std::function<std::string(const std::optional<UUID>&)>;

// In the fixed order weekly comparison, focus window, project share, leaving out those that have
// nothing to say; empty without completed focus.
std::vector<GentleInsight> makeGentleInsights(const std::vector<FocusSession>& sessions, Date now,
                                              const platform::Calendar& calendar, const ProjectNameLookup& projectName);

// Counted seconds of the sessions whose reference time is at or after the start and before the
// end.
double focusSecondsInInterval(const platform::DateInterval& interval, const std::vector<FocusSession>& sessions);

// The sessions of today and the 29 days before it (end excluded), in their given order.
std::vector<FocusSession> sessionsOfLastThirtyDays(const std::vector<FocusSession>& sessions, Date now,
                                                   const platform::Calendar& calendar);

// The pieces both the plain builder above and the progress page's index use.

// From the start of today 29 days back to the start of tomorrow.
platform::DateInterval lastThirtyDaysInterval(Date now, const platform::Calendar& calendar);

// This week up to `now`, and last week up to the same point.
struct WeeklyComparisonStretches {
    platform::DateInterval current;
    platform::DateInterval previous;
};
// The week of `now` starts on the calendar's first weekday; `weekStart` may be passed when it is
// already known.
WeeklyComparisonStretches weeklyComparisonStretches(Date now, const platform::Calendar& calendar,
                                                    std::optional<Date> weekStart = std::nullopt);

std::optional<GentleInsight> weeklyComparisonInsight(double currentSeconds, double previousSeconds);
std::optional<GentleInsight> focusWindowInsight(const std::array<DashboardTimeBlock, 4>& blocks);

// The focused seconds of one project (or of none) over the last 30 days.
struct ProjectFocusShare {
    std::optional<UUID> projectID;
    std::string name;
    double seconds = 0;
};
std::optional<GentleInsight> projectShareInsight(const std::vector<ProjectFocusShare>& groups, double totalSeconds);

} // namespace orvane

#pragma once

// What happened on one calendar day, as a rule today: its finished focus sessions, newest first,
// and its totals. Asked by the quick panel every minute, so both look at the calendar once.

#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Calendar.h"

#include <cstdint>
#include <vector>

namespace orvane {

struct TodayFocusSummary {
    std::int64_t completedSessions = 0;
    std::int64_t plantedObjects = 0;
    double focusSeconds = 0;          // counted seconds of the completed ones
    double cancelledFocusSeconds = 0; // counted seconds of the cancelled ones

    bool operator==(const TodayFocusSummary&) const = default;
};

// The completed and cancelled focus sessions whose reference time lies on the day of `date`,
// newest first.
std::vector<FocusSession> focusSessionsOfDay(const std::vector<FocusSession>& sessions, Date date,
                                             const platform::Calendar& calendar);

// The totals of the day of `date`; every object planted on it counts, whatever its world.
TodayFocusSummary todayFocusSummary(const std::vector<FocusSession>& sessions, const std::vector<WorldObject>& objects,
                                    Date date, const platform::Calendar& calendar);

} // namespace orvane

#pragma once

// The days of one calendar, each asked of the calendar once: a long history touches a few
// thousand days but tens of thousands of moments, and a calendar call costs about a microsecond.

#include "platform/foundation/Calendar.h"

#include <map>

namespace orvane {

class CalendarDayCache {
public:
    // Keeps its own copy of the calendar.
    explicit CalendarDayCache(platform::Calendar calendar);

    const platform::Calendar& calendar() const { return calendar_; }
    // Same zone and first weekday: the same days and weeks.
    bool matches(const platform::Calendar& calendar) const;

    // The day that holds `moment`. Moments in order are answered from the last day found; a
    // non-finite moment is handed to the calendar unchanged.
    platform::DateInterval day(Date moment);

private:
    platform::Calendar calendar_;
    std::map<double, double> known_; // day start → day end
    platform::DateInterval last_{Date(1), Date(0)}; // empty until the first day is found
};

} // namespace orvane

/*
 * Maps each period to its raw value, its two titles and its stretch of dates. The switches have no
 * default case, so a compiler can warn when a new period is left out; the text functions answer a
 * value outside the enumeration as they do this month.
 */
#include "stats/progress/ProgressPeriod.h"

#include <limits>

namespace orvane {

std::string_view toString(ProgressPeriod period) {
    switch (period) {
    case ProgressPeriod::thisWeek: return "thisWeek";
    case ProgressPeriod::thisMonth: return "thisMonth";
    case ProgressPeriod::last30Days: return "last30Days";
    case ProgressPeriod::thisYear: return "thisYear";
    case ProgressPeriod::allTime: return "allTime";
    }
    return "thisMonth";
}

std::optional<ProgressPeriod> progressPeriodFromString(std::string_view text) {
    // Searching through toString keeps reading and writing in step, but a period missing from
    // allProgressPeriods could not be read back.
    for (auto period : allProgressPeriods)
        if (toString(period) == text) return period;
    return std::nullopt;
}

std::string_view title(ProgressPeriod period) {
    switch (period) {
    case ProgressPeriod::thisWeek: return "This week";
    case ProgressPeriod::thisMonth: return "This month";
    case ProgressPeriod::last30Days: return "Last 30 days";
    case ProgressPeriod::thisYear: return "This year";
    case ProgressPeriod::allTime: return "All time";
    }
    return "This month";
}

std::string_view shortTitle(ProgressPeriod period) {
    switch (period) {
    case ProgressPeriod::thisWeek: return "Week";
    case ProgressPeriod::thisMonth: return "Month";
    case ProgressPeriod::last30Days: return "Last 30 days";
    case ProgressPeriod::thisYear: return "Year";
    case ProgressPeriod::allTime: return "All time";
    }
    return "Month";
}

platform::DateInterval dateInterval(ProgressPeriod period, Date now, const platform::Calendar& calendar) {
    switch (period) {
    case ProgressPeriod::thisWeek: return calendar.weekInterval(now);
    case ProgressPeriod::thisMonth: return calendar.monthInterval(now);
    case ProgressPeriod::thisYear: return calendar.yearInterval(now);
    case ProgressPeriod::last30Days: {
        // Counted back from tomorrow's midnight so that today is the thirtieth day: on March 31
        // the end is April 1 and the start March 2.
        const Date end = calendar.addingDays(calendar.startOfDay(now), 1);
        return {calendar.addingDays(end, -30), end};
    }
    case ProgressPeriod::allTime: break;
    }
    // lowest() is the most negative double, whereas min() would be the smallest positive normal
    // one and shut out earlier dates.
    return {Date(std::numeric_limits<double>::lowest()), Date(std::numeric_limits<double>::max())};
}

} // namespace orvane

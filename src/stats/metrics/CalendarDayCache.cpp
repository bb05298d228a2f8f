/*
 * Answers which day holds a moment from the last day returned, then from the known days, and only
 * then from the calendar.
 */
#include "stats/metrics/CalendarDayCache.h"

#include <cmath>
#include <utility>

namespace orvane {

CalendarDayCache::CalendarDayCache(platform::Calendar calendar) : calendar_(std::move(calendar)) {}

bool CalendarDayCache::matches(const platform::Calendar& calendar) const {
    return calendar.timeZoneID() == calendar_.timeZoneID() && calendar.firstWeekday() == calendar_.firstWeekday();
}

platform::DateInterval CalendarDayCache::day(Date moment) {
    if (last_.contains(moment)) return last_;
    const double t = moment.secondsSinceReferenceDate;
    // NaN has no place in an ordered map, so such values stay out of it.
    if (!std::isfinite(t)) return calendar_.dayInterval(moment);
    auto after = known_.upper_bound(t);
    // `after` is the first day starting later than `t`, so only the day before it can hold `t`.
    if (after != known_.begin()) {
        auto candidate = std::prev(after);
        if (t < candidate->second) return last_ = {Date(candidate->first), Date(candidate->second)};
    }
    platform::DateInterval found = calendar_.dayInterval(moment);
    // Moments beyond the calendar's range come back in a clamped day that does not hold them.
    if (found.contains(moment)) {
        known_.emplace(found.start.secondsSinceReferenceDate, found.end.secondsSinceReferenceDate);
        last_ = found;
    }
    return found;
}

} // namespace orvane

#pragma once

#include "platform/foundation/Calendar.h"

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The stretch of time the Progress page sums up.
enum class ProgressPeriod { thisWeek, thisMonth, last30Days, thisYear, allTime };

inline constexpr std::array<ProgressPeriod, 5> allProgressPeriods{
    ProgressPeriod::thisWeek, ProgressPeriod::thisMonth, ProgressPeriod::last30Days, ProgressPeriod::thisYear,
    ProgressPeriod::allTime};
// Shown as segments with their short titles.
inline constexpr std::array<ProgressPeriod, 3> progressSegmentedPeriods{ProgressPeriod::thisWeek,
                                                                        ProgressPeriod::thisMonth,
                                                                        ProgressPeriod::thisYear};
// Offered under "More periods" with their titles.
inline constexpr std::array<ProgressPeriod, 2> progressMenuPeriods{ProgressPeriod::last30Days, ProgressPeriod::allTime};
inline constexpr ProgressPeriod defaultProgressPeriod = ProgressPeriod::thisMonth;

// The raw value, equal to the case name; also the period's identity.
std::string_view toString(ProgressPeriod period);
// Exact, case-sensitive match of the raw value.
std::optional<ProgressPeriod> progressPeriodFromString(std::string_view text);

std::string_view title(ProgressPeriod period);      // "This week"
std::string_view shortTitle(ProgressPeriod period); // "Week"

// The period's interval at `now`; a date lies in it when start ≤ date ≤ end. The week, month and
// year are the calendar's (the week from its first weekday); the last 30 days run from midnight
// 29 days ago to the next midnight; all time takes in every finite date.
platform::DateInterval dateInterval(ProgressPeriod period, Date now, const platform::Calendar& calendar);

} // namespace orvane

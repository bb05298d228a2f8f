#pragma once

// For this folder's .cpp files only: it pulls in ICU. Reaches the ICU calendar behind a Calendar.

#include "platform/foundation/Calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <memory>

namespace orvane::platform {

struct CalendarICUAccess {
    // A private copy of the calendar's ICU calendar (zone, first weekday, wall-time rules).
    static std::unique_ptr<icu::Calendar> clone(const Calendar& calendar);
    // Whether an ICU calendar computes as the calendar's own does (same kind, zone and week rules).
    static bool isEquivalent(const Calendar& calendar, const icu::Calendar& other);
    static icu::Locale locale(const Calendar& calendar);
    // ICU milliseconds for a date, clamped to the supported range; NaN reads as the reference date.
    static double millis(Date date);
};

} // namespace orvane::platform

#pragma once

#include "platform/foundation/Date.h"

#include <ctime>

namespace orvane::testing {

// A UTC moment from its calendar fields, computed without the program's calendar.
inline platform::Date utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return platform::Date::fromUnixSeconds(static_cast<double>(timegm(&tm)));
}

} // namespace orvane::testing

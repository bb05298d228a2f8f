/*
 * Tells whether a moment is finite and writes it as UTC text, with fixed words in place of dates
 * it does not print.
 */
#include "platform/foundation/Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace orvane::platform {

bool Date::isFinite() const { return std::isfinite(secondsSinceReferenceDate); }

std::string Date::iso8601() const {
    if (!isFinite()) return "invalid-date";
    double unix = unixSeconds();
    // Rounding down keeps the milliseconds from going negative before 1970: -0.25 gives -1 and
    // 750.
    double whole = std::floor(unix);
    auto millis = static_cast<int>(std::lround((unix - whole) * 1000.0));
    // A fraction of 0.9996 rounds to 1000, so it carries into the next second.
    if (millis == 1000) { whole += 1; millis = 0; }
    if (whole < -6.2e10 || whole > 2.5e11) return "out-of-range-date";
    std::time_t t = static_cast<std::time_t>(whole);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return buffer;
}

} // namespace orvane::platform

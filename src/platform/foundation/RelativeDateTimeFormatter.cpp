/*
 * Measures the gap between two dates with calendar arithmetic and lets ICU word it as a short
 * phrase. The dates are put in order first, so units are counted forward from the earlier one, and
 * the direction returns only as a sign when formatting. Units are tried from year down to second.
 */
#include "platform/foundation/RelativeDateTimeFormatter.h"

#include "platform/foundation/IcuCalendarAccess.h"

#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <utility>

namespace orvane::platform {
namespace {

struct Unit {
    UCalendarDateFields field;
    URelativeDateTimeUnit relative;
};

// Largest first: the first with a whole count wins.
constexpr std::array<Unit, 7> units{{
    {UCAL_YEAR, UDAT_REL_UNIT_YEAR},
    {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
    {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
    {UCAL_DATE, UDAT_REL_UNIT_DAY},
    {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},
    {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
    {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
}};

// Whole units from `from` to `to` (to ≥ from) in the calendar's zone.
int wholeUnits(const Calendar& calendar, UCalendarDateFields field, Date from, Date to) {
    // fieldDifference moves the calendar it is called on, so each count works on its own clone,
    // starting at `from`.
    std::unique_ptr<icu::Calendar> start = CalendarICUAccess::clone(calendar);
    UErrorCode status = U_ZERO_ERROR;
    start->setTime(CalendarICUAccess::millis(from), status);
    int count = start->fieldDifference(CalendarICUAccess::millis(to), field, status);
    return U_SUCCESS(status) ? count : 0;
}

} // namespace

std::string formatRelativeDateTime(Date date, Date reference, const Calendar& calendar) {
    if (!date.isFinite() || !reference.isFinite()) return {};
    const bool past = date < reference;
    Date earlier = past ? date : reference;
    Date later = past ? reference : date;

    Unit chosen = units.back();
    int count = 0;
    // Ninety minutes give 0 for year through day and 1 for hour, so the other thirty are dropped.
    // If no unit reaches 1, seconds remain with a count of 0.
    for (const Unit& unit : units) {
        count = wholeUnits(calendar, unit.field, earlier, later);
        chosen = unit;
        if (count >= 1) break;
    }

    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(CalendarICUAccess::locale(calendar), nullptr, UDAT_STYLE_SHORT,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString out;
    // Converting before negating keeps the direction of a zero count, as -0.0; an int has no
    // negative zero.
    formatter.formatNumeric(past ? -static_cast<double>(count) : static_cast<double>(count), chosen.relative, out, status);
    if (U_FAILURE(status)) return {};
    std::string text;
    out.toUTF8String(text);
    return text;
}

} // namespace orvane::platform

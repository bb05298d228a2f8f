/*
 * Formats a fraction as percent text in the calendar's locale with ICU's number formatter, and
 * returns it as UTF-8.
 */
#include "platform/foundation/NumberFormatter.h"

#include "platform/foundation/IcuCalendarAccess.h"

#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

namespace orvane::platform {

std::string formatPercent(double fraction, int maxFractionDigits, const Calendar& calendar) {
    namespace number = icu::number;
    UErrorCode status = U_ZERO_ERROR;
    // The unit only adds the percent sign; the scale multiplies by 10^2, so 0.5 becomes 50.
    icu::UnicodeString text = number::NumberFormatter::withLocale(CalendarICUAccess::locale(calendar))
                                  .unit(icu::NoUnit::percent())
                                  .scale(number::Scale::powerOfTen(2))
                                  .precision(number::Precision::minMaxFraction(0, maxFractionDigits < 0 ? 0 : maxFractionDigits))
                                  .formatDouble(fraction, status)
                                  .toString(status);
    // One status runs through both ICU calls, so a failure in either gives an empty string.
    if (U_FAILURE(status)) return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace orvane::platform

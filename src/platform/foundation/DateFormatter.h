#pragma once

// Date formatting over ICU. The fixed patterns use the en_US_POSIX locale, so texts do not change
// with the user's locale; patterns are ICU/Unicode patterns ("h:mm a", "EEE", "MMM d",
// "yyyy-MM-dd"). Times are those of the calendar's zone. Outputs use plain spaces where ICU would
// put a narrow or non-breaking one. A non-finite date or a broken pattern gives the empty text.
// Callable from any thread.

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

#include <string>
#include <string_view>

namespace orvane::platform {

inline constexpr std::string_view posixLocaleID = "en_US_POSIX";

std::string formatDate(Date date, std::string_view pattern, const Calendar& calendar = Calendar::current());

// "2:30 PM": the short time style of en_US_POSIX.
std::string formatShortTime(Date date, const Calendar& calendar = Calendar::current());

// The localized pattern the calendar's locale uses for a skeleton ("jm", "MMMd", "EEEdMMM"), for
// texts that follow the user's locale.
std::string formatWithSkeleton(Date date, std::string_view skeleton, const Calendar& calendar = Calendar::current());

enum class FormatStyle { none, shortStyle, mediumStyle, longStyle, fullStyle };

// The locale's own date and time styles ("Wednesday, March 4, 2026" for a full date in
// en_US_POSIX); an empty `localeID` takes the calendar's locale. Both styles none give "".
std::string formatWithStyles(Date date, FormatStyle dateStyle, FormatStyle timeStyle, std::string_view localeID = {},
                             const Calendar& calendar = Calendar::current());

} // namespace orvane::platform

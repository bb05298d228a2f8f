#pragma once

// Fixed-pattern date formatting in the en_US_POSIX locale, so texts do not change with the
// user's locale. Patterns are ICU/Unicode patterns ("h:mm a", "EEE", "MMM d", "yyyy-MM-dd").

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

#include <string>
#include <string_view>

namespace orvane::platform {

std::string formatDate(Date date, std::string_view pattern, const Calendar& calendar = Calendar::current());

// "2:30 PM", always with a plain space.
std::string formatShortTime(Date date, const Calendar& calendar = Calendar::current());

// The localized pattern the current locale uses for a skeleton ("jm", "MMMd"), for texts that
// follow the user's locale.
std::string formatWithSkeleton(Date date, std::string_view skeleton, const Calendar& calendar = Calendar::current());

} // namespace orvane::platform

#pragma once

// Number formatting over ICU, in the user's locale as it is at each call (the current calendar's
// locale). Callable from any thread.

#include "platform/foundation/Calendar.h"

#include <string>

namespace orvane::platform {

// A fraction as a percentage with at most `maxFractionDigits` decimals and none that are not
// needed, rounded as ICU rounds: 0.5 → "50%", 1/3 → "33.3%" in English. A value that is not a
// number gives the locale's text for NaN.
std::string formatPercent(double fraction, int maxFractionDigits = 1, const Calendar& calendar = Calendar::current());

} // namespace orvane::platform

#pragma once

// How far a date lies from another, as a short phrase in the calendar's locale ("5 min. ago",
// "in 2 hr."), over ICU's relative date-time formatter. Callable from any thread.

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

#include <string>

namespace orvane::platform {

// The largest of year, month, week, day, hour, minute and second of which at least one whole
// unit lies between the two dates in the calendar (its zone, so days and months are the user's),
// counted in that unit: in the past when `date` is before `reference`, in the future otherwise.
// Less than a second reads as 0 seconds. A date that is not finite gives the empty text.
std::string formatRelativeDateTime(Date date, Date reference, const Calendar& calendar = Calendar::current());

} // namespace orvane::platform

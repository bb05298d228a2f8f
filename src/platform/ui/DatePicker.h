#pragma once

#include "platform/foundation/Date.h"
#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <string>

namespace orvane::platform::ui {

// The hour and minute of `selection` in a field, in the locale's clock (09:30 or 9:30 AM), in the
// environment's calendar. A click picks the hour, minute or AM/PM part; Up/Down step it (the hour
// wraps within the day, the minute within the hour), digits type it, Left/Right move between the
// parts. Each change writes the same day at the new time. The title leads unless
// `.labelsHidden()`.
enum class DatePickerComponents { hourAndMinute };
View DatePicker(std::string title, Binding<platform::Date> selection, DatePickerComponents components = DatePickerComponents::hourAndMinute);

} // namespace orvane::platform::ui

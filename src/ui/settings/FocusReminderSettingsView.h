#pragma once

#include "model/settings/FocusReminderSettings.h"
#include "platform/foundation/Date.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace orvane::platform {
class Calendar;
}

namespace orvane {

class FocusAppController;

// The daily focus reminder: on or off, a time, the weekdays (with "Weekdays" and "Every day" as
// presets) and a line that sums it up. Every change saves the whole reminder at once; a refused
// save puts the stored values back, which the page then shows.
struct FocusReminderSettingsView {
    struct Weekday {
        std::int64_t number;   // 1 Sunday … 7 Saturday
        const char* shortName;
        const char* fullName;
    };
    // Monday first, Sunday last: the order of the chips and of the days in the summary.
    static const std::array<Weekday, 7>& reminderWeekdayOptions();
    static const std::set<std::int64_t>& weekdaysPreset();   // Monday to Friday
    static const std::set<std::int64_t>& everyDayPreset();

    FocusAppController* controller = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;

    // "Reminder is off", "Choose a day for your reminder", or the days and " at " the time in the
    // locale's short style ("Mon, Wed, Sun at 7:30 AM").
    static std::string reminderSummary(const FocusReminderSettings& settings, platform::Date now, const platform::Calendar& calendar);
    // Today at the stored hour and minute; a time the clocks skip that day reads as the first
    // moment after the gap, a time they pass twice as the first of the two.
    static platform::Date reminderTime(const FocusReminderSettings& settings, platform::Date now, const platform::Calendar& calendar);
    // Saves the picked time's hour and minute; the rest stays as stored.
    static void setReminderTime(FocusAppController& controller, platform::Date picked, const platform::Calendar& calendar);
    // Adds the day, or removes it; removing the last day leaves none chosen.
    static void toggleReminderWeekday(FocusAppController& controller, std::int64_t weekday);
    static void applyReminderWeekdayPreset(FocusAppController& controller, const std::set<std::int64_t>& weekdays);
};

} // namespace orvane

#pragma once

#include "platform/foundation/Date.h"

#include <optional>
#include <string>

namespace orvane::platform::reminders {

// A due date as it is written, not normalised: a whole day has no hour or minute.
struct ReminderDue {
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    // The zone a time of day is written in (an Olson name or "UTC"); empty for a whole day or a
    // floating time, which are read in the user's zone.
    std::string timeZoneID;
    bool operator==(const ReminderDue&) const = default;
};

// One task of a list, as the task store holds it.
struct Reminder {
    std::string id;                     // unique within its list
    std::string listID;
    std::optional<std::string> title;   // absent when the task has none
    bool isCompleted = false;
    bool hasRecurrenceRules = false;
    std::optional<ReminderDue> due;
    int priority = 0;                   // 1 highest … 9 lowest, 0 none
    std::optional<Date> createdAt;
    bool operator==(const Reminder&) const = default;
};

} // namespace orvane::platform::reminders

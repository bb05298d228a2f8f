#pragma once

#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/TaskUrgency.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {
class Calendar;
}

namespace orvane {

// One task as last read from its source.
struct ExternalTask {
    ExternalTaskReference reference;
    bool isCompleted = false;
    bool isRecurring = false;
    bool canComplete = false;
    bool canReopen = false;
    std::optional<Date> dueDate;
    std::optional<bool> dueHasTime;         // absent reads like false
    std::optional<std::int64_t> priority;   // 1 highest … 9 lowest, 0 none
    std::optional<Date> createdAt;

    bool operator==(const ExternalTask&) const = default;

    std::string id() const { return reference.id(); }

    // Overdue once its due time has passed (a whole-day task: from the day after), today while it
    // is due later today, later otherwise and without a due date. Days are the calendar's.
    TaskUrgency urgency(Date now, const platform::Calendar& calendar) const;
    // "No date", "Today", "Tomorrow" (each with the time when it has one), "Yesterday", else the
    // weekday and date (with the year outside now's year) as the calendar's locale writes them.
    std::string dueLabel(Date now, const platform::Calendar& calendar) const;

    // The due-date order: the more urgent first, then the earlier due date (undated last), then
    // the higher priority (none last), then the title as a file browser sorts names.
    static bool precedesByDueDate(const ExternalTask& a, const ExternalTask& b, Date now,
                                  const platform::Calendar& calendar);
    // The list order: lists in the order of `listOrder` (when it is not empty; unlisted lists
    // last), then the earlier creation (undated first), then the title.
    static bool precedesByList(const ExternalTask& a, const ExternalTask& b, const std::vector<std::string>& listOrder);

    static ExternalTask fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

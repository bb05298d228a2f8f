#pragma once

// The desktop's task lists (the program's "Reminders"): which lists there are, their open tasks,
// one task, and ticking a task off or reopening it. Every answer is given on the main run loop, on
// a later turn than the call, exactly once, and never after the store is gone.

#include "platform/reminders/Reminder.h"
#include "platform/reminders/ReminderList.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace orvane::platform::reminders {

enum class ReminderAuthorization { notDetermined, denied, fullAccess };

// A failure of the task store itself; the message is for the log.
struct ReminderStoreError {
    std::string message;
    bool operator==(const ReminderStoreError&) const = default;
};

template <class T> using ReminderResult = std::variant<T, ReminderStoreError>;

class ReminderStore {
public:
    virtual ~ReminderStore() = default;

    // Called on the main loop each time the task lists or their tasks changed.
    std::function<void()> onChange;

    virtual void authorizationStatus(std::function<void(ReminderAuthorization)> completion) = 0;
    // Asks for full access; false when it is not given. Granted access starts from freshly read lists.
    virtual void requestAccess(std::function<void(ReminderResult<bool>)> completion) = 0;
    // Every list, in the store's order.
    virtual void lists(std::function<void(ReminderResult<std::vector<ReminderList>>)> completion) = 0;
    // The tasks that are not completed in the given lists, list by list.
    virtual void openReminders(std::set<std::string> listIDs,
                               std::function<void(ReminderResult<std::vector<Reminder>>)> completion) = 0;
    // The task with `reminderID`, looked for in `listID` first and then in the other lists; none
    // when no list has it.
    virtual void reminder(std::string reminderID, std::string listID,
                          std::function<void(ReminderResult<std::optional<Reminder>>)> completion) = 0;
    // Ticks the task off (a repeating one moves on to its next occurrence) or reopens it.
    virtual void setCompleted(std::string reminderID, std::string listID, bool completed,
                              std::function<void(std::optional<ReminderStoreError>)> completion) = 0;
    // Forgets every list opened so far; the next call reads them afresh.
    virtual void reset() = 0;
    // Opens the desktop's task application, when one is installed.
    virtual void openTaskApplication() = 0;
};

} // namespace orvane::platform::reminders

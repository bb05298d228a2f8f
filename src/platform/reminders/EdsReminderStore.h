#pragma once

#include "platform/reminders/ReminderStore.h"

#include <memory>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::reminders {

// The task lists of Evolution Data Server (what GNOME To Do and Evolution keep to-dos in, CalDAV
// accounts included), on the session bus. Access is full while the source registry answers, which
// every operation asks afresh; the bus is touched only on first use, so a user who never connects
// the task lists never has the data server started for them. Every library call runs on a GLib thread of the store's own, and
// every answer and change is handed to the main loop.
class EdsReminderStore final : public ReminderStore {
public:
    explicit EdsReminderStore(RunLoop& loop);
    ~EdsReminderStore() override;
    EdsReminderStore(const EdsReminderStore&) = delete;
    EdsReminderStore& operator=(const EdsReminderStore&) = delete;

    void authorizationStatus(std::function<void(ReminderAuthorization)> completion) override;
    void requestAccess(std::function<void(ReminderResult<bool>)> completion) override;
    void lists(std::function<void(ReminderResult<std::vector<ReminderList>>)> completion) override;
    void openReminders(std::set<std::string> listIDs,
                       std::function<void(ReminderResult<std::vector<Reminder>>)> completion) override;
    void reminder(std::string reminderID, std::string listID,
                  std::function<void(ReminderResult<std::optional<Reminder>>)> completion) override;
    void setCompleted(std::string reminderID, std::string listID, bool completed,
                      std::function<void(std::optional<ReminderStoreError>)> completion) override;
    void reset() override;
    void openTaskApplication() override;

    struct Impl;

private:
    // Runs `task` on the GLib thread, starting the thread on first use.
    void onLibraryThread(std::function<void(Impl&)> task);
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::platform::reminders

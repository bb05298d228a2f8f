#pragma once

#include "platform/reminders/ReminderStore.h"

#include <memory>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::reminders {

// Task lists held in memory, for tests: what it holds and how it answers are set directly, and it
// counts what it was asked. Answers are posted to the loop like the real store's and read the
// contents when they are given.
class MemoryReminderStore final : public ReminderStore {
public:
    explicit MemoryReminderStore(RunLoop& loop);
    ~MemoryReminderStore() override;

    ReminderAuthorization authorization = ReminderAuthorization::fullAccess;
    std::vector<ReminderList> taskLists;   // in the store's order
    std::vector<Reminder> reminders;

    // What an access request answers: an error, or whether access is given (which also sets
    // `authorization`).
    std::optional<ReminderStoreError> accessError;
    bool grantsAccess = true;
    // Reads and writes fail with these while they are set.
    std::optional<ReminderStoreError> readError;
    std::optional<ReminderStoreError> writeError;
    // Runs when a fetch of open tasks has been made, before it is answered (access revoked meanwhile).
    std::function<void()> duringFetch;

    int accessRequests = 0;
    int fetches = 0;
    int lookups = 0;
    int writes = 0;
    int resets = 0;
    int applicationLaunches = 0;

    // The store reports a change, as an edit in another program would.
    void announceChange();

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

private:
    void answer(std::function<void()> give);
    RunLoop& loop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane::platform::reminders

#pragma once

#include "platform/reminders/ReminderStore.h"
#include "tasks/TaskProvider.h"

#include <memory>
#include <optional>
#include <string>

namespace orvane::platform {
class Calendar;
class RunLoop;
}

namespace orvane {

// Tasks from the desktop's task lists. Every operation but asking for access and opening the task
// application first checks for full access, and reads that again after fetching open tasks, so
// access taken away during a fetch drops what was fetched. It keeps no task data of its own.
class RemindersTaskProvider final : public TaskProvider {
public:
    explicit RemindersTaskProvider(std::unique_ptr<platform::reminders::ReminderStore> store);
    // Over the desktop's own task lists (Evolution Data Server), which are reached only on first use.
    static std::unique_ptr<RemindersTaskProvider> makeDefault(platform::RunLoop& loop);

    void requestAccess(std::function<void(std::optional<TaskError>)> completion) override;
    void lists(std::function<void(TaskResult<std::vector<ExternalTaskList>>)> completion) override;
    void tasks(std::set<std::string> listIDs,
               std::function<void(TaskResult<std::vector<ExternalTask>>)> completion) override;
    void task(ExternalTaskReference reference, std::function<void(TaskResult<ExternalTask>)> completion) override;
    void setCompleted(ExternalTaskReference reference, bool completed,
                      std::function<void(TaskResult<ExternalTask>)> completion) override;
    void openApp() override;

    // The task for a reminder of `list`. A due date without a zone of its own is read in `calendar`.
    static ExternalTask makeTask(const platform::reminders::Reminder& reminder,
                                 const platform::reminders::ReminderList& list, const platform::Calendar& calendar);
    // Era, year, month, day, hour and minute as written, joined by ":" (a missing era, year, month
    // or day is 0, a missing hour or minute -1): "0:2025:3:12:-1:-1" for a whole day.
    static std::string occurrenceKey(const platform::reminders::ReminderDue& due);
    // "#RRGGBB", each component × 255 rounded half away from zero; none without a usable colour.
    static std::optional<std::string> colorHex(const std::optional<platform::reminders::ReminderColor>& color);

private:
    struct Found;
    void whenAuthorized(std::function<void(bool)> next);
    // The reminder a reference names, with its list, when it is still in that list at that occurrence.
    void find(const ExternalTaskReference& reference, std::function<void(TaskResult<Found>)> completion);

    std::unique_ptr<platform::reminders::ReminderStore> store_;
};

} // namespace orvane

#pragma once

// The task integration's state on the main thread: the task chosen for the next focus, the tasks
// linked to past sessions, the lists of the last refresh, and which project each list belongs to.

#include "platform/foundation/UUID.h"
#include "platform/observe/Published.h"
#include "tasks/ExternalTask.h"
#include "tasks/ExternalTaskList.h"
#include "tasks/ExternalTaskReference.h"
#include "tasks/TaskIntegrationState.h"
#include "tasks/TaskProvider.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class WorldStore;

class TaskSyncCoordinator {
public:
    // Loads the stored task state and the session task links. A null provider leaves the
    // integration without a source of tasks.
    explicit TaskSyncCoordinator(WorldStore& store, std::unique_ptr<TaskProvider> provider = nullptr);
    TaskSyncCoordinator(const TaskSyncCoordinator&) = delete;
    TaskSyncCoordinator& operator=(const TaskSyncCoordinator&) = delete;

    // Every list as the last refresh read it, shown or not. Never stored.
    platform::Published<std::vector<ExternalTaskList>> lists;
    // The last answer of the task source was that access is missing.
    platform::Published<bool> accessDenied{false};
    // The sentence shown for the last failure; cleared by every successful save.
    platform::Published<std::optional<std::string>> errorMessage;
    // Session id → the task the session was about. Whoever changes the stored links replaces it
    // and then calls `onChange`.
    platform::Published<std::map<UUID, ExternalTaskReference>> sessionTasks;
    // Called after every change of the task state; its owner sets it once.
    std::function<void()> onChange;

    const TaskIntegrationState& state() const { return state_; }
    // Connected, with at least one list shown, and access not refused.
    bool isUsable() const;
    // The task chosen for the next focus session; none while the integration is not connected.
    std::optional<ExternalTaskReference> selectedTask() const;
    // The cached tasks that are not completed and whose list is shown.
    std::vector<ExternalTask> openTasks() const;

    // Stores `state` and only then makes it the coordinator's; false (with the message shown) when
    // the store refused it.
    bool save(const TaskIntegrationState& state);
    // None clears the selection. A task is taken only while connected and when it is one of the
    // open tasks; the title passed along is kept as given.
    void selectTask(const std::optional<ExternalTaskReference>& task);

    // The loaded lists that are shown, in the order of `lists`.
    std::vector<ExternalTaskList> shownLists() const;
    // A loaded list by id, shown or not.
    std::optional<ExternalTaskList> list(const std::string& listID) const;
    // The project the list is linked to, whether or not the list is shown or loaded.
    std::optional<UUID> linkedProject(const std::string& listID) const;
    // The shown lists linked to the project, in the order of `lists`.
    std::vector<std::string> linkedListIDs(const UUID& projectID) const;
    // The open tasks of the project's shown lists.
    std::vector<ExternalTask> openTasksForProject(const UUID& projectID) const;

    // Reloads the lists and tasks when connected and not busy; `done` runs when it has finished.
    void refresh(std::function<void()> done = nullptr);
    int refreshCount() const { return refreshCount_; }

private:
    WorldStore& store_;
    std::unique_ptr<TaskProvider> provider_;
    TaskIntegrationState state_;
    int refreshCount_ = 0;
};

} // namespace orvane

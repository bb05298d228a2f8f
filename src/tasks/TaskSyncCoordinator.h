#pragma once

// The task integration's state on the main thread: the task chosen for the next focus, the tasks
// linked to past sessions, and the refresh of the task lists.

#include "platform/foundation/UUID.h"
#include "platform/observe/Published.h"
#include "tasks/ExternalTaskReference.h"
#include "tasks/TaskIntegrationState.h"
#include "tasks/TaskProvider.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orvane {

class WorldStore;

class TaskSyncCoordinator {
public:
    // Loads the stored task state and the session task links. A null provider leaves the
    // integration without a source of tasks.
    explicit TaskSyncCoordinator(WorldStore& store, std::unique_ptr<TaskProvider> provider = nullptr);
    TaskSyncCoordinator(const TaskSyncCoordinator&) = delete;
    TaskSyncCoordinator& operator=(const TaskSyncCoordinator&) = delete;

    // Session id → the task the session was about. Whoever changes the stored links replaces it
    // and then calls `onChange`.
    platform::Published<std::map<UUID, ExternalTaskReference>> sessionTasks;
    // Called after every change of the task state; its owner sets it once.
    std::function<void()> onChange;

    // The task chosen for the next focus session; none while the integration is not connected.
    std::optional<ExternalTaskReference> selectedTask() const;
    const TaskIntegrationState& state() const { return state_; }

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

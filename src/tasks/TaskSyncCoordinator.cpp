#include "tasks/TaskSyncCoordinator.h"

#include "persistence/WorldStore.h"

namespace orvane {

TaskSyncCoordinator::TaskSyncCoordinator(WorldStore& store, std::unique_ptr<TaskProvider> provider)
    : store_(store), provider_(std::move(provider)), state_(store.loadTaskIntegrationState()) {
    sessionTasks.set(store_.loadSessionTasks());
}

std::optional<ExternalTaskReference> TaskSyncCoordinator::selectedTask() const {
    if (!state_.isConnected) return std::nullopt;
    return state_.selectedTask;
}

void TaskSyncCoordinator::refresh(std::function<void()> done) {
    ++refreshCount_;
    if (done) done();
}

} // namespace orvane

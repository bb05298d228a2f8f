#include "tasks/TaskSyncCoordinator.h"

#include "persistence/WorldStore.h"

#include <algorithm>
#include <exception>

namespace orvane {

TaskSyncCoordinator::TaskSyncCoordinator(WorldStore& store, std::unique_ptr<TaskProvider> provider)
    : store_(store), provider_(std::move(provider)), state_(store.loadTaskIntegrationState()) {
    sessionTasks.set(store_.loadSessionTasks());
}

bool TaskSyncCoordinator::isUsable() const {
    return state_.isConnected && !state_.listIDs.empty() && !accessDenied.get();
}

std::optional<ExternalTaskReference> TaskSyncCoordinator::selectedTask() const {
    if (!state_.isConnected) return std::nullopt;
    return state_.selectedTask;
}

std::vector<ExternalTask> TaskSyncCoordinator::openTasks() const {
    std::vector<ExternalTask> open;
    for (const auto& task : state_.cache)
        if (!task.isCompleted && state_.listIDs.contains(task.reference.listID)) open.push_back(task);
    return open;
}

bool TaskSyncCoordinator::save(const TaskIntegrationState& state) {
    try {
        store_.saveTaskIntegrationState(state);
    } catch (const std::exception&) {
        errorMessage.set("ORVANE could not save task settings. Please try again.");
        return false;
    }
    state_ = state;
    errorMessage.set(std::nullopt);
    if (onChange) onChange();
    return true;
}

void TaskSyncCoordinator::selectTask(const std::optional<ExternalTaskReference>& task) {
    TaskIntegrationState changed = state_;
    if (task) {
        if (!state_.isConnected) return;
        auto open = openTasks();
        std::string id = task->id();
        if (std::none_of(open.begin(), open.end(), [&](const ExternalTask& t) { return t.id() == id; })) return;
    }
    changed.selectedTask = task;
    save(changed);
}

std::vector<ExternalTaskList> TaskSyncCoordinator::shownLists() const {
    std::vector<ExternalTaskList> shown;
    for (const auto& list : lists.get())
        if (state_.listIDs.contains(list.id)) shown.push_back(list);
    return shown;
}

std::optional<ExternalTaskList> TaskSyncCoordinator::list(const std::string& listID) const {
    for (const auto& list : lists.get())
        if (list.id == listID) return list;
    return std::nullopt;
}

std::optional<UUID> TaskSyncCoordinator::linkedProject(const std::string& listID) const {
    auto found = state_.projectLinks.find(listID);
    if (found == state_.projectLinks.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> TaskSyncCoordinator::linkedListIDs(const UUID& projectID) const {
    std::vector<std::string> ids;
    for (const auto& list : shownLists())
        if (linkedProject(list.id) == projectID) ids.push_back(list.id);
    return ids;
}

std::vector<ExternalTask> TaskSyncCoordinator::openTasksForProject(const UUID& projectID) const {
    auto listIDs = linkedListIDs(projectID);
    std::vector<ExternalTask> tasks;
    for (const auto& task : openTasks())
        if (std::find(listIDs.begin(), listIDs.end(), task.reference.listID) != listIDs.end()) tasks.push_back(task);
    return tasks;
}

void TaskSyncCoordinator::refresh(std::function<void()> done) {
    ++refreshCount_;
    if (done) done();
}

} // namespace orvane

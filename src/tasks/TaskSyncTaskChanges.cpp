/*
 * Carries out what the user does to a single task (selecting it, reading it again, ticking it off)
 * and decides what to offer when a session ends. Each change is made on a copy of the state and
 * written back with save. The methods that ask the task source set isBusy, remember generation_
 * and leave the state alone if it has moved on by the time the answer comes. setCompleted stores
 * the change as pending before asking, then settles it through applyCompletion or failCompletion.
 */
#include "tasks/TaskSyncCoordinator.h"

#include <algorithm>

namespace orvane {

namespace {

// Callers remove the old entry before pushing the new one, which keeps one entry per id and moves
// the task to the end, the side that survives when the cache is cut.
void removeTask(std::vector<ExternalTask>& cache, const std::string& id) {
    std::erase_if(cache, [&](const ExternalTask& task) { return task.id() == id; });
}

} // namespace

// Both halves are needed: the same error for a cached task that is still open gives false, and
// reloadTask then drops the entry and shows the error.
bool TaskSyncCoordinator::movedOnAfterCompletion(const TaskError& error, const ExternalTask& cached) {
    return error.is(TaskProviderError::occurrenceChanged) && cached.isCompleted;
}

void TaskSyncCoordinator::selectTask(const std::optional<ExternalTaskReference>& task) {
    // Clearing the selection skips these checks, so it also works while disconnected.
    if (task) {
        if (!state().isConnected) return;
        const auto open = openTasks();
        const std::string id = task->id();
        if (std::none_of(open.begin(), open.end(), [&](const ExternalTask& t) { return t.id() == id; })) return;
    }
    TaskIntegrationState changed = state();
    changed.selectedTask = task;
    save(changed);
}

void TaskSyncCoordinator::reloadTask(const ExternalTaskReference& reference, std::function<void()> done) {
    // While busy, the request is dropped rather than queued as refresh does, but done still runs.
    if (!state().isConnected || !state().listIDs.contains(reference.listID) || isBusy.get()) {
        if (done) done();
        return;
    }
    isBusy.set(true);
    const auto start = generation_;
    provider_->task(reference, [this, start, reference, done](TaskResult<ExternalTask> found) {
        if (generation_ == start) {
            const std::string id = reference.id();
            TaskIntegrationState changed = state();
            if (found.ok()) {
                removeTask(changed.cache, id);
                changed.cache.push_back(found.value());
                // The oldest entries make room for the task read last.
                if (changed.cache.size() > cacheLimit)
                    changed.cache.erase(changed.cache.begin(), changed.cache.end() - cacheLimit);
                save(changed);
            } else if (auto cached = cachedTask(reference); cached && movedOnAfterCompletion(found.error(), *cached)) {
                // The card shows the occurrence that was ticked off, as it is cached.
            } else {
                // The entry goes whatever the error was; a later refresh puts the task back if it
                // fetches it again.
                removeTask(changed.cache, id);
                save(changed);
                showError(found.error());
            }
        }
        finishBusyOperation(start);
        if (done) done();
    });
}

void TaskSyncCoordinator::setCompleted(bool completed, const ExternalTaskReference& reference,
                                       std::function<void()> done) {
    if (!canChange(reference)) {
        if (done) done();
        return;
    }
    // Saved before the task source is asked, so a change it does not take survives a quit.
    TaskIntegrationState changed = state();
    changed.pending = PendingTaskAction{reference, completed, currentDate()};
    // Without a stored pending change nothing is sent to the task source.
    if (!save(changed)) {
        if (done) done();
        return;
    }
    isBusy.set(true);
    const auto start = generation_;
    // Once isBusy is set, every path has to finish through this, or the coordinator would stay
    // busy and done would not run.
    auto end = [this, start, done] {
        finishBusyOperation(start);
        if (done) done();
    };
    provider_->task(reference, [this, start, completed, reference, end](TaskResult<ExternalTask> found) {
        if (!found.ok()) {
            failCompletion(start, reference, found.error());
            return end();
        }
        // Disconnected meanwhile, or its list hidden: the change stays pending.
        if (generation_ != start || !state().listIDs.contains(reference.listID)) return end();
        // Already there, whoever did it: nothing to write.
        if (found.value().isCompleted == completed) {
            applyCompletion(reference, completed, found.value());
            return end();
        }
        provider_->setCompleted(reference, completed, [this, start, completed, reference, end](TaskResult<ExternalTask> written) {
            if (!written.ok())
                failCompletion(start, reference, written.error());
            else if (generation_ == start)
                applyCompletion(reference, completed, written.value());
            end();
        });
    });
}

// One save carries the cleared pending change, the new cache entry and the selection together.
void TaskSyncCoordinator::applyCompletion(const ExternalTaskReference& reference, bool completed, const ExternalTask& task) {
    TaskIntegrationState changed = state();
    changed.pending.reset();
    removeTask(changed.cache, reference.id());
    changed.cache.push_back(task);
    // A task that is done is no longer the next session's; one reopened stays where it was.
    if (completed && changed.selectedTask && changed.selectedTask->id() == reference.id()) changed.selectedTask.reset();
    save(changed);
}

void TaskSyncCoordinator::failCompletion(std::uint64_t start, const ExternalTaskReference& reference,
                                         const TaskError& error) {
    // After a disconnect the error belongs to a state that is gone, so it is neither stored nor
    // shown.
    if (generation_ != start) return;
    // A refusal will not change by trying again; any other error leaves the change pending.
    if (error.refusal()) {
        // A change left pending instead is cleared by checkPending in a later refresh, once the
        // task source shows the wanted state or the list is no longer among the shown ones.
        TaskIntegrationState changed = state();
        changed.pending.reset();
        removeTask(changed.cache, reference.id());
        save(changed);
    }
    showError(error);
}

bool TaskSyncCoordinator::shouldAskCompletion(const UUID& sessionID) const {
    const auto& s = state();
    if (!s.isConnected || !s.preferences.asksAtSessionEnd) return false;
    if (answeredCompletionPrompts.get().contains(sessionID)) return false;
    auto link = sessionTasks.get().find(sessionID);
    if (link == sessionTasks.get().end()) return false;
    // A linked task that has left the cache cannot be judged as open, so no question is asked.
    auto task = cachedTask(link->second);
    if (!task || task->isCompleted || !task->canComplete) return false;
    return s.listIDs.contains(link->second.listID);
}

std::optional<ExternalTask> TaskSyncCoordinator::nextTask(const ExternalTaskReference& finished) const {
    if (!state().isConnected || !state().preferences.offersNextTask) return std::nullopt;
    const std::string id = finished.id();
    // The first match in the order of openTasks wins. The finished task is skipped by id, because
    // the cache may still hold it as open.
    for (const auto& task : openTasks())
        if (task.reference.listID == finished.listID && task.id() != id) return task;
    return std::nullopt;
}

} // namespace orvane

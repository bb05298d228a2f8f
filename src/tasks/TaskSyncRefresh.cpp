#include "tasks/TaskSyncCoordinator.h"

#include <algorithm>

namespace orvane {

namespace {

// A refresh looks this many tasks that left the open tasks up again, the last ones first in line.
constexpr std::size_t vanishedLookupLimit = 20;

bool holds(const std::vector<ExternalTask>& tasks, const std::string& id) {
    return std::any_of(tasks.begin(), tasks.end(), [&](const ExternalTask& task) { return task.id() == id; });
}

} // namespace

// What one refresh carries from one answer of the task source to the next.
struct TaskSyncCoordinator::Refresh {
    std::uint64_t start = 0;
    std::function<void()> done;
    std::set<std::string> existingShownLists;
    std::vector<ExternalTask> fetched;   // all of them, also beyond the cache limit
    // The state the refresh started its work from, and its copy of it with what it learns.
    TaskIntegrationState before;
    TaskIntegrationState working;
    std::vector<ExternalTask> vanished;
};

void TaskSyncCoordinator::refresh(std::function<void()> done) {
    if (!state().isConnected) {
        if (done) done();
        return;
    }
    if (isBusy.get()) {
        // Any number of requests while busy make one more refresh afterwards.
        refreshPending_ = true;
        if (done) done();
        return;
    }
    refreshPending_ = false;
    isBusy.set(true);
    auto run = std::make_shared<Refresh>();
    run->start = generation_;
    run->done = std::move(done);
    provider_->lists([this, run](TaskResult<std::vector<ExternalTaskList>> fetchedLists) {
        if (!fetchedLists.ok()) return fetchFailed(run, fetchedLists.error());
        for (const auto& list : fetchedLists.value())
            if (state().listIDs.contains(list.id)) run->existingShownLists.insert(list.id);
        provider_->tasks(run->existingShownLists, [this, run, lists = std::move(fetchedLists.value())](
                                                      TaskResult<std::vector<ExternalTask>> fetched) {
            if (!fetched.ok()) return fetchFailed(run, fetched.error());
            refreshFetched(run, lists, std::move(fetched.value()));
        });
    });
}

void TaskSyncCoordinator::refreshFetched(const std::shared_ptr<Refresh>& run, std::vector<ExternalTaskList> fetchedLists,
                                         std::vector<ExternalTask> fetched) {
    if (generation_ != run->start) return finishRefresh(run);
    lists.set(std::move(fetchedLists));
    run->fetched = std::move(fetched);
    run->before = state();
    auto& working = run->working;
    working = run->before;
    // Lists deleted in the task source leave the shown lists.
    working.listIDs = run->existingShownLists;
    working.cache.assign(run->fetched.begin(), run->fetched.begin() + std::min(run->fetched.size(), cacheLimit));

    // Tasks that were open and are not now: completed or moved since, or beyond the limit.
    std::set<std::string> cachedIDs;
    for (const auto& task : working.cache) cachedIDs.insert(task.id());
    for (const auto& task : state().cache)
        if (run->existingShownLists.contains(task.reference.listID) && !cachedIDs.contains(task.id()))
            run->vanished.push_back(task);
    if (run->vanished.size() > vanishedLookupLimit)
        run->vanished.erase(run->vanished.begin(), run->vanished.end() - vanishedLookupLimit);
    recheckVanished(run, 0);
}

void TaskSyncCoordinator::recheckVanished(const std::shared_ptr<Refresh>& run, std::size_t next) {
    if (next == run->vanished.size()) return checkPending(run);
    // One at a time: a task just completed elsewhere stays in the cache, marked completed.
    provider_->task(run->vanished[next].reference, [this, run, next](TaskResult<ExternalTask> found) {
        const ExternalTask& entry = run->vanished[next];
        auto& cache = run->working.cache;
        if (found.ok()) {
            if (!holds(cache, found.value().id())) cache.push_back(found.value());
        } else if (movedOnAfterCompletion(found.error(), entry) && !holds(cache, entry.id())) {
            cache.push_back(entry);
        }
        // Any other failure (deleted, moved, access): the task leaves the cache.
        recheckVanished(run, next + 1);
    });
}

void TaskSyncCoordinator::checkPending(const std::shared_ptr<Refresh>& run) {
    auto& working = run->working;
    working.refreshedAt = currentDate();
    accessDenied.set(false);
    if (working.pending && !run->existingShownLists.contains(working.pending->reference.listID)) working.pending.reset();
    if (!working.pending) return completeRefresh(run);
    // The refresh never sends a pending change again; it only notices when it has arrived.
    provider_->task(working.pending->reference, [this, run](TaskResult<ExternalTask> found) {
        auto& working = run->working;
        if (found.ok() && working.pending && found.value().isCompleted == working.pending->completed) {
            const std::string id = found.value().id();
            working.pending.reset();
            std::erase_if(working.cache, [&](const ExternalTask& task) { return task.id() == id; });
            working.cache.push_back(found.value());
        }
        completeRefresh(run);
    });
}

void TaskSyncCoordinator::completeRefresh(const std::shared_ptr<Refresh>& run) {
    if (generation_ != run->start) return finishRefresh(run);
    // The lookups left the main loop free: a task picked or a preference changed meanwhile is
    // already saved. Only what the refresh learned goes over the state as it is now.
    const TaskIntegrationState& learned = run->working;
    TaskIntegrationState updated = state();
    for (const auto& id : run->before.listIDs)
        if (!run->existingShownLists.contains(id)) updated.listIDs.erase(id);
    updated.cache = learned.cache;
    updated.refreshedAt = learned.refreshedAt;
    if (updated.pending == run->before.pending) updated.pending = learned.pending;
    // The selection follows its task's current titles, from every fetched task, not only the
    // cached ones; a task no longer open is no longer selected.
    if (updated.selectedTask) {
        const std::string id = updated.selectedTask->id();
        std::optional<ExternalTaskReference> current;
        for (const auto& task : run->fetched)
            if (task.id() == id && !task.isCompleted) {
                current = task.reference;
                break;
            }
        updated.selectedTask = current;
    }
    if (save(updated) && state().pending)
        errorMessage.set("A task change needs checking. Open the linked session to retry, or open Reminders.");
    finishRefresh(run);
}

void TaskSyncCoordinator::fetchFailed(const std::shared_ptr<Refresh>& run, const TaskError& error) {
    if (generation_ != run->start) return finishRefresh(run);
    if (error.is(TaskProviderError::accessDenied) && !hasRequestedLostAccess_) {
        // Access may have been taken away by accident: ask once per run before giving up.
        hasRequestedLostAccess_ = true;
        provider_->requestAccess([this, run, error](std::optional<TaskError> refused) {
            if (!refused) {
                if (generation_ == run->start) refreshPending_ = true;
                return finishRefresh(run);
            }
            if (generation_ == run->start) forgetTasksAfterFailedFetch(error);
            finishRefresh(run);
        });
        return;
    }
    forgetTasksAfterFailedFetch(error);
    finishRefresh(run);
}

void TaskSyncCoordinator::forgetTasksAfterFailedFetch(const TaskError& error) {
    // Without access nothing cached can be trusted; other failures leave everything as it was.
    if (error.is(TaskProviderError::accessDenied)) {
        TaskIntegrationState changed = state();
        changed.cache.clear();
        changed.selectedTask.reset();
        changed.pending.reset();
        save(changed);
    }
    showError(error);
}

void TaskSyncCoordinator::finishRefresh(const std::shared_ptr<Refresh>& run) {
    finishBusyOperation(run->start);
    if (run->done) run->done();
}

void TaskSyncCoordinator::finishBusyOperation(std::uint64_t generation) {
    // A disconnect in between has already reset the busy state.
    if (generation != generation_) return;
    isBusy.set(false);
    if (onChange) onChange();
    if (refreshPending_) {
        refreshPending_ = false;
        std::weak_ptr<bool> alive = alive_;
        loop_.post([this, alive] {
            if (alive.lock()) refresh();
        });
    }
}

} // namespace orvane

/*
 * Keeps the saved task state and answers questions about it. Reads filter and sort the cache
 * inside `state`, while writes change a copy and hand it to `save`, which publishes it once the
 * store has accepted it. Answers from the provider arrive later on the loop, so `connect` and
 * `setShownLists` back off while `isBusy` is set, and `generation_` tells a late answer that a
 * disconnect came first. Changes reported by the provider restart a timer that ends in a refresh.
 */
#include "tasks/TaskSyncCoordinator.h"

#include "model/tasks/TaskOrdering.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/Calendar.h"
#include "tasks/RemindersTaskProvider.h"

#include <algorithm>
#include <exception>

namespace orvane {

namespace {

// Coalesces a burst of changes from the task source into one refresh.
constexpr double changeQuietSeconds = 0.35;

} // namespace

TaskSyncCoordinator::TaskSyncCoordinator(WorldStore& store, platform::RunLoop& loop,
                                         std::unique_ptr<TaskProvider> provider)
    : state(store.loadTaskIntegrationState()),
      store_(store),
      loop_(loop),
      provider_(provider ? std::move(provider) : RemindersTaskProvider::makeDefault(loop)) {
    now = [&loop] { return loop.clock().now(); };
    sessionTasks.set(store_.loadSessionTasks());
    // The provider belongs to the coordinator, so it never calls back into one that is gone.
    provider_->onChange = [this] { providerDidChange(); };
}

TaskSyncCoordinator::~TaskSyncCoordinator() = default;

Date TaskSyncCoordinator::currentDate() const { return loop_.clock().now(); }

bool TaskSyncCoordinator::isUsable() const {
    return state().isConnected && !state().listIDs.empty() && !accessDenied.get();
}

std::optional<ExternalTaskReference> TaskSyncCoordinator::selectedTask() const {
    if (!state().isConnected) return std::nullopt;
    return state().selectedTask;
}

std::vector<ExternalTask> TaskSyncCoordinator::openTasks() const {
    std::vector<ExternalTask> open;
    for (const auto& task : state().cache)
        if (!task.isCompleted && state().listIDs.contains(task.reference.listID)) open.push_back(task);
    return sortedTasks(std::move(open));
}

std::vector<ExternalTask> TaskSyncCoordinator::sortedTasks(std::vector<ExternalTask> tasks) const {
    switch (state().preferences.order) {
    case TaskIntegrationPreferences::Order::list: {
        // Taken from the loaded lists, so this order is empty until a refresh has filled them.
        std::vector<std::string> listOrder;
        for (const auto& list : lists.get()) listOrder.push_back(list.id);
        sortByList(tasks, listOrder);
        break;
    }
    case TaskIntegrationPreferences::Order::dueDate:
        sortByDueDate(tasks, now(), platform::Calendar::current());
        break;
    }
    return tasks;
}

std::optional<ExternalTask> TaskSyncCoordinator::cachedTask(const ExternalTaskReference& reference) const {
    const std::string id = reference.id();
    for (const auto& task : state().cache)
        if (task.id() == id) return task;
    return std::nullopt;
}

bool TaskSyncCoordinator::canChange(const ExternalTaskReference& reference) const {
    const auto& s = state();
    // With a change of task A pending, A itself may be changed again, but task B is refused until
    // that change is settled.
    return s.isConnected && s.listIDs.contains(reference.listID) && !isBusy.get() &&
           (!s.pending || s.pending->reference.id() == reference.id());
}

bool TaskSyncCoordinator::save(const TaskIntegrationState& newState) {
    try {
        // The store goes first: if it throws, `state` keeps its old value and `onChange` is not
        // called. On success the error is cleared before `onChange`, so a listener sees the new
        // state without a stale message.
        store_.saveTaskIntegrationState(newState);
    } catch (const std::exception&) {
        errorMessage.set("ORVANE could not save task settings. Please try again.");
        return false;
    }
    state.set(newState);
    errorMessage.set(std::nullopt);
    if (onChange) onChange();
    return true;
}

void TaskSyncCoordinator::showError(const TaskError& error) {
    // Only raises the flag; a different error leaves an earlier denial standing.
    if (error.is(TaskProviderError::accessDenied)) accessDenied.set(true);
    if (const auto& refusal = error.refusal())
        errorMessage.set(std::string(refusal->description()));
    else
        errorMessage.set("Reminders could not be updated. Refresh or try again. Your timer keeps running.");
}

void TaskSyncCoordinator::connect(std::function<void()> done) {
    if (isBusy.get()) {
        // Here `done` runs before `connect` returns, and no access is asked for.
        if (done) done();
        return;
    }
    isBusy.set(true);
    // If this is 3 and a disconnect raises the generation to 4 before access is granted, the grant
    // sees the difference and does not connect again.
    const auto start = generation_;
    provider_->requestAccess([this, start, done](std::optional<TaskError> error) {
        if (!error) {
            // A disconnect meanwhile has already ended this operation.
            if (generation_ != start) {
                if (done) done();
                return;
            }
            // Copied when the answer arrives rather than when access was asked for, so a project
            // link saved during the wait is kept.
            TaskIntegrationState connected = state();
            connected.isConnected = true;
            accessDenied.set(false);
            // After a failed save the integration stays unconnected and the save says why.
            save(connected);
        } else {
            showError(*error);
        }
        // Cleared before the refresh, which would otherwise count as asked while busy and be put
        // off.
        isBusy.set(false);
        // Does nothing unless connected: a refused first connect reads nothing.
        refresh(done);
    });
}

void TaskSyncCoordinator::disconnect() {
    // Starts from a default state, so whatever is not copied over here is forgotten.
    TaskIntegrationState disconnected;
    disconnected.preferences = state().preferences;
    // Saving comes first, so a refusal by the store leaves the connection, the lists and any
    // waiting operation as they were.
    if (!save(disconnected)) return;
    ++generation_;
    changeTask_.cancel();
    lists.set({});
    // Cleared here because a grant that arrives after the disconnect returns without touching the
    // flag.
    isBusy.set(false);
    refreshPending_ = false;
    errorMessage.set(std::nullopt);
    accessDenied.set(false);
    // `save` already called this while the old lists and flags were still in place; this second
    // call lets listeners see them cleared.
    if (onChange) onChange();
}

void TaskSyncCoordinator::providerDidChange() {
    if (!state().isConnected) return;
    // Each change restarts the wait; the boot clock keeps counting through a suspend.
    changeTask_ = loop_.oneShotOnBootClock(changeQuietSeconds, [this] { refresh(); });
}

std::vector<ExternalTaskList> TaskSyncCoordinator::shownLists() const {
    std::vector<ExternalTaskList> shown;
    for (const auto& list : lists.get())
        if (state().listIDs.contains(list.id)) shown.push_back(list);
    return shown;
}

std::optional<ExternalTaskList> TaskSyncCoordinator::list(const std::string& listID) const {
    for (const auto& list : lists.get())
        if (list.id == listID) return list;
    return std::nullopt;
}

std::optional<UUID> TaskSyncCoordinator::linkedProject(const std::string& listID) const {
    auto found = state().projectLinks.find(listID);
    if (found == state().projectLinks.end()) return std::nullopt;
    return found->second;
}

// Goes through the shown lists, so a link to a hidden or unloaded list is left out although
// `linkedProject` still reports it.
std::vector<std::string> TaskSyncCoordinator::linkedListIDs(const UUID& projectID) const {
    std::vector<std::string> ids;
    for (const auto& list : shownLists())
        if (linkedProject(list.id) == projectID) ids.push_back(list.id);
    return ids;
}

void TaskSyncCoordinator::setShownLists(std::set<std::string> listIDs, std::function<void()> done) {
    // The shown lists never change under a running refresh or task change.
    if (isBusy.get()) {
        if (done) done();
        return;
    }
    // The cache, selection and pending change are trimmed in the same copy that takes the new
    // lists, so one save keeps them consistent. Going from lists A and B to A alone drops a
    // selected task of B.
    TaskIntegrationState changed = state();
    std::erase_if(changed.cache, [&](const ExternalTask& task) { return !listIDs.contains(task.reference.listID); });
    if (changed.selectedTask && !listIDs.contains(changed.selectedTask->listID)) changed.selectedTask.reset();
    if (changed.pending && !listIDs.contains(changed.pending->reference.listID)) changed.pending.reset();
    // Project links stay: a list shown again is back with its project.
    changed.listIDs = std::move(listIDs);
    if (save(changed))
        refresh(std::move(done));
    else if (done)
        done();
}

void TaskSyncCoordinator::setLinkedProject(const std::string& listID, const std::optional<UUID>& projectID) {
    // An unchanged link returns before saving, so `onChange` stays quiet; unlinking a list that
    // has no link counts as unchanged.
    if (!state().isConnected || linkedProject(listID) == projectID) return;
    TaskIntegrationState changed = state();
    // A list has one project at most, so a new link replaces the old one, while several lists may
    // share a project.
    if (projectID)
        changed.projectLinks[listID] = *projectID;
    else
        changed.projectLinks.erase(listID);
    save(changed);
}

TaskCounts TaskSyncCoordinator::taskCounts(const std::string& listID) const {
    // Read once, so that all tasks are measured against the same moment even if the clock passes
    // midnight during the loop.
    const Date moment = now();
    const platform::Calendar calendar = platform::Calendar::current();
    TaskCounts counts;
    for (const auto& task : state().cache) {
        if (task.isCompleted || task.reference.listID != listID) continue;
        // Counts the urgent ones too: one overdue, two due today and three later give open 6,
        // today 2, overdue 1.
        ++counts.open;
        switch (task.urgency(moment, calendar)) {
        case TaskUrgency::overdue: ++counts.overdue; break;
        case TaskUrgency::today: ++counts.today; break;
        case TaskUrgency::later: break;
        }
    }
    return counts;
}

std::vector<ExternalTask> TaskSyncCoordinator::openTasksForProject(const UUID& projectID) const {
    auto listIDs = linkedListIDs(projectID);
    std::vector<ExternalTask> tasks;
    // Filtering the sorted open tasks keeps their order, so no second sort is needed.
    for (const auto& task : openTasks())
        if (std::find(listIDs.begin(), listIDs.end(), task.reference.listID) != listIDs.end()) tasks.push_back(task);
    return tasks;
}

std::optional<ExternalTask> TaskSyncCoordinator::suggestedTask(const UUID& projectID) const {
    if (!state().isConnected || !state().preferences.suggestsUrgentTask || state().selectedTask) return std::nullopt;
    auto candidates = openTasksForProject(projectID);
    // Whatever order the user reads tasks in, the suggestion is the most urgent one.
    sortByDueDate(candidates, now(), platform::Calendar::current());
    // A project without linked shown lists, or with no open tasks in them, ends here; `front`
    // needs at least one element.
    if (candidates.empty()) return std::nullopt;
    return candidates.front();
}

} // namespace orvane

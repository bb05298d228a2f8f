#pragma once

// The task integration's state on the main thread: the task chosen for the next focus, the tasks
// linked to past sessions, the lists of the last refresh, which project each list belongs to, and
// the one task change still waiting to reach the task lists.
//
// Its operations never fail towards their callers: a guard that does not hold makes an operation
// do nothing, and a failure of the task source shows only in `errorMessage` and `accessDenied`.
// Every change of the state is made on a copy that is saved whole; `state` changes only once the
// store took it. The asynchronous operations take a completion that runs on the main loop when
// the operation has ended; one busy operation runs at a time, and a disconnect voids the results
// of one still waiting for the task source.

#include "model/tasks/ExternalTask.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/TaskIntegrationState.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"
#include "platform/observe/Published.h"
#include "platform/runloop/RunLoop.h"
#include "tasks/ExternalTaskList.h"
#include "tasks/TaskError.h"
#include "tasks/TaskProvider.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane {

class WorldStore;

// The open tasks of one list, and how many of them are due today or overdue.
struct TaskCounts {
    int open = 0;
    int today = 0;
    int overdue = 0;
    bool operator==(const TaskCounts&) const = default;
};

class TaskSyncCoordinator {
public:
    // Loads the stored task state and the session task links; reaches no task source. Without a
    // provider it makes its own over the desktop's task lists. `loop` runs its delayed and
    // follow-up refreshes and must outlive it.
    TaskSyncCoordinator(WorldStore& store, platform::RunLoop& loop, std::unique_ptr<TaskProvider> provider = nullptr);
    ~TaskSyncCoordinator();
    TaskSyncCoordinator(const TaskSyncCoordinator&) = delete;
    TaskSyncCoordinator& operator=(const TaskSyncCoordinator&) = delete;

    // What the store holds; replaced only by `save`.
    platform::Published<TaskIntegrationState> state;
    // Every list as the last refresh read it, shown or not, in title order. Never stored.
    platform::Published<std::vector<ExternalTaskList>> lists;
    // A connect, refresh or single-task operation is running.
    platform::Published<bool> isBusy{false};
    // The sentence shown for the last failure; cleared by every successful save.
    platform::Published<std::optional<std::string>> errorMessage;
    // The last answer of the task source was that access is missing.
    platform::Published<bool> accessDenied{false};
    // Session id → the task the session was about. Whoever changes the stored links replaces it
    // and then calls `onChange`.
    platform::Published<std::map<UUID, ExternalTaskReference>> sessionTasks;
    // The sessions whose end-of-session question was answered in this run; the session task card
    // adds to it and then calls `onChange`.
    platform::Published<std::set<UUID>> answeredCompletionPrompts;
    // Called after every saved change, at the end of every busy operation and on disconnecting.
    std::function<void()> onChange;
    // The clock for urgency and order.
    std::function<Date()> now;

    TaskProvider& provider() { return *provider_; }

    // ---- Reading the state.
    // Connected, with at least one list shown, and access not refused.
    bool isUsable() const;
    // The task chosen for the next focus session; none while the integration is not connected.
    std::optional<ExternalTaskReference> selectedTask() const;
    // The cached tasks that are not completed and whose list is shown, in the chosen order.
    std::vector<ExternalTask> openTasks() const;
    // `tasks` in the chosen order: by due date at `now`, or by list in the order of `lists`.
    std::vector<ExternalTask> sortedTasks(std::vector<ExternalTask> tasks) const;
    // The cached task with the reference's id, completed or not, whatever its list.
    std::optional<ExternalTask> cachedTask(const ExternalTaskReference& reference) const;
    // Connected, its list shown, nothing busy, and no pending change of another task.
    bool canChange(const ExternalTaskReference& reference) const;

    // ---- State and connection.
    // Stores `state` and only then makes it the coordinator's; false (with the message shown) when
    // the store refused it.
    bool save(const TaskIntegrationState& state);
    void showError(const TaskError& error);
    // Asks for access; granted, the integration is connected and refreshed.
    void connect(std::function<void()> done = nullptr);
    // Forgets the lists, the tasks, the selection, the pending change and the project links; keeps
    // the preferences and the session links.
    void disconnect();
    // The task source changed: one refresh once it has been quiet for a moment.
    void providerDidChange();

    // ---- Refresh.
    // Reads the lists and the open tasks of the shown lists, looks up tasks that left, repairs the
    // selection and checks the pending change. Asked while busy, it runs once the busy operation
    // has ended.
    void refresh(std::function<void()> done = nullptr);
    // Ends a busy operation that started at `generation`, unless a disconnect came in between.
    void finishBusyOperation(std::uint64_t generation);

    // ---- One task at a time.
    // None clears the selection. A task is taken only while connected and when it is one of the
    // open tasks; the titles passed along are kept as given.
    void selectTask(const std::optional<ExternalTaskReference>& task);
    // Reads one task afresh into the cache.
    void reloadTask(const ExternalTaskReference& reference, std::function<void()> done = nullptr);
    // Ticks the task off (true) or reopens it. The change is saved as pending before the task
    // source is asked, and stays pending when the source could not take it.
    void setCompleted(bool completed, const ExternalTaskReference& reference, std::function<void()> done = nullptr);
    // Whether the session's task card asks if its task is done.
    bool shouldAskCompletion(const UUID& sessionID) const;
    // The open task to offer after `finished`: the first other one of its list, in the chosen order.
    std::optional<ExternalTask> nextTask(const ExternalTaskReference& finished) const;

    // ---- Lists and projects.
    // Shows exactly these lists (nothing happens while busy), then refreshes.
    void setShownLists(std::set<std::string> listIDs, std::function<void()> done = nullptr);
    // The loaded lists that are shown, in the order of `lists`.
    std::vector<ExternalTaskList> shownLists() const;
    // A loaded list by id, shown or not.
    std::optional<ExternalTaskList> list(const std::string& listID) const;
    // The project the list is linked to, whether or not the list is shown or loaded.
    std::optional<UUID> linkedProject(const std::string& listID) const;
    // The shown lists linked to the project, in the order of `lists`.
    std::vector<std::string> linkedListIDs(const UUID& projectID) const;
    // Links the list to the project, or unlinks it; only while connected.
    void setLinkedProject(const std::string& listID, const std::optional<UUID>& projectID);
    // The list's open cached tasks, shown or not, and how many are due today and overdue at `now`.
    TaskCounts taskCounts(const std::string& listID) const;
    // The open tasks of the project's shown lists, in the chosen order.
    std::vector<ExternalTask> openTasksForProject(const UUID& projectID) const;
    // The most urgent open task of the project's lists, while nothing is selected.
    std::optional<ExternalTask> suggestedTask(const UUID& projectID) const;

private:
    struct Refresh;
    // At most this many tasks are cached from a fetch, and kept after reading one task afresh.
    static constexpr std::size_t cacheLimit = 1000;

    void refreshFetched(const std::shared_ptr<Refresh>& run, std::vector<ExternalTaskList> fetchedLists,
                        std::vector<ExternalTask> fetched);
    void recheckVanished(const std::shared_ptr<Refresh>& run, std::size_t next);
    void checkPending(const std::shared_ptr<Refresh>& run);
    void completeRefresh(const std::shared_ptr<Refresh>& run);
    void fetchFailed(const std::shared_ptr<Refresh>& run, const TaskError& error);
    void forgetTasksAfterFailedFetch(const TaskError& error);
    void finishRefresh(const std::shared_ptr<Refresh>& run);
    void applyCompletion(const ExternalTaskReference& reference, bool completed, const ExternalTask& task);
    void failCompletion(std::uint64_t start, const ExternalTaskReference& reference, const TaskError& error);
    // A ticked-off repeating task moves on to its next occurrence, so the reference of the
    // occurrence that was completed no longer finds it: that is the user's success, not a failure.
    static bool movedOnAfterCompletion(const TaskError& error, const ExternalTask& cached);
    // The wall clock of the loop, for what is stored with a date (not the `now` of urgency).
    Date currentDate() const;

    WorldStore& store_;
    platform::RunLoop& loop_;
    std::unique_ptr<TaskProvider> provider_;
    // Raised by each disconnect; a busy operation drops its results when it changed meanwhile.
    std::uint64_t generation_ = 0;
    // A refresh was asked for while busy: one more runs when the busy operation ends.
    bool refreshPending_ = false;
    // Access is asked for again at most once per run after a refresh found it missing.
    bool hasRequestedLostAccess_ = false;
    // The delayed refresh after the latest change of the task source.
    platform::Timer changeTask_;
    // Follow-up refreshes posted to the loop run only while the coordinator exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane

/*
 * Checks what the coordinator answers from its saved state, and how connecting, disconnecting,
 * selecting, showing and linking change that state. A test builds a TaskIntegrationState, lets
 * open() write it to the store and start a coordinator over it, then compares state(), stored()
 * and the message after a call. settle() runs the loop and gives held answers, so it comes before
 * checks on fetched data. The counts of changes and fetches show whether something was saved or
 * asked for at all.
 */
#include "TaskSyncFixture.h"

namespace orvane {
namespace {

using testing::connectedState;
using testing::openTask;
using testing::taskList;

const UUID writing = UUID::random();
const UUID errands = UUID::random();

struct TaskSync : testing::TaskSyncFixture {
    // Inbox and Home shown and linked to "writing"; Shopping hidden but linked to "errands".
    static TaskIntegrationState linkedState() {
        // The tests index this cache by position: 0 is a in Inbox, 1 is b in Home, 2 is c in the
        // hidden Shopping, 3 is d in Inbox. Reordering or inserting tasks changes what they check.
        auto state = connectedState({"home", "inbox"}, {openTask("inbox", "a"), openTask("home", "b"),
                                                         openTask("shop", "c"), openTask("inbox", "d")});
        state.cache[3].isCompleted = true;
        state.projectLinks = {{"inbox", writing}, {"home", writing}, {"shop", errands}};
        return state;
    }
    static std::vector<ExternalTaskList> threeLists() {
        return {taskList("home", "Home"), taskList("inbox", "Inbox"), taskList("shop", "Shopping")};
    }
    TaskSyncCoordinator& openLinked(TaskIntegrationState state = linkedState()) {
        // The lists are put in by hand, as open() leaves the source empty here; a refresh would
        // read no lists at all.
        auto& s = open(state);
        s.lists.set(threeLists());
        return s;
    }
};

// ---- State and connection

TEST_F(TaskSync, AFreshCoordinatorIsNotConnected) {
    auto& sync = open({});
    EXPECT_FALSE(sync.state().isConnected);
    EXPECT_FALSE(sync.isUsable());
    EXPECT_FALSE(sync.selectedTask());
    EXPECT_TRUE(sync.openTasks().empty());
    EXPECT_FALSE(sync.isBusy.get());
    // Not connected: no refresh, and the task source is never asked.
    sync.refresh();
    EXPECT_FALSE(sync.isBusy.get());
    settle();
    EXPECT_EQ(source->listFetches, 0);
}

TEST_F(TaskSync, UsableOnlyWhenConnectedWithShownListsAndAccess) {
    // open() destroys the coordinator of the call before, so this one is used at once and no
    // reference to it is kept.
    EXPECT_FALSE(open(connectedState({}, {})).isUsable());
    auto& sync = open(connectedState({"inbox"}, {}));
    EXPECT_TRUE(sync.isUsable());
    sync.accessDenied.set(true);
    EXPECT_FALSE(sync.isUsable());
}

TEST_F(TaskSync, OpenTasksAreTheOpenOnesOfShownListsInTheChosenOrder) {
    // The clock stands at 12 March, 14:00. By due date 11 March comes before 20 March, and the
    // undated task comes last; "done" drops out as completed and "hidden" because its list is not
    // shown.
    auto state = connectedState({"home", "inbox"}, {
        due(openTask("inbox", "later", "Later"), at(3, 20), false),
        due(openTask("home", "overdue", "Overdue"), at(3, 11), false),
        completed(openTask("inbox", "done")),
        openTask("shop", "hidden"),
        openTask("inbox", "undated", "Undated"),
    });
    // cache[0] is Later and cache[4] is Undated, so creation on 1 and 2 March fixes their order
    // inside Inbox once the list order is chosen.
    state.cache[0].createdAt = at(3, 1);
    state.cache[4].createdAt = at(3, 2);
    auto& sync = open(state);
    EXPECT_EQ(taskIDs(sync.openTasks()), (std::vector<std::string>{"overdue", "later", "undated"}));

    // The list order groups by the order of the loaded lists; before any list is loaded only
    // creation and title decide.
    state.preferences.order = TaskIntegrationPreferences::Order::list;
    ASSERT_TRUE(sync.save(state));
    EXPECT_EQ(taskIDs(sync.openTasks()), (std::vector<std::string>{"overdue", "later", "undated"}));
    sync.lists.set({taskList("inbox", "Inbox"), taskList("home", "Home")});
    EXPECT_EQ(taskIDs(sync.openTasks()), (std::vector<std::string>{"later", "undated", "overdue"}));
}

TEST_F(TaskSync, CachedTasksAreFoundByIdWhateverTheirTitleAndState) {
    auto state = connectedState({"inbox"}, {completed(openTask("shop", "done", "Done"))});
    auto& sync = open(state);
    auto renamed = state.cache[0].reference;
    renamed.title = "Renamed";
    ASSERT_TRUE(sync.cachedTask(renamed));
    EXPECT_TRUE(sync.cachedTask(renamed)->isCompleted);
    EXPECT_FALSE(sync.cachedTask(openTask("shop", "other").reference));
}

TEST_F(TaskSync, ASuccessfulSaveClearsTheMessageAndAFailedOneKeepsTheState) {
    auto& sync = openLinked();
    // The store's write check reads this flag at each write, so saving can be made to fail and
    // work again under the same coordinator.
    writesFail = true;
    sync.selectTask(linkedState().cache[0].reference);
    EXPECT_FALSE(sync.selectedTask());
    EXPECT_EQ(sync.errorMessage.get(), "ORVANE could not save task settings. Please try again.");
    EXPECT_EQ(changes, 0);
    writesFail = false;
    sync.selectTask(linkedState().cache[0].reference);
    EXPECT_TRUE(sync.selectedTask());
    EXPECT_FALSE(sync.errorMessage.get());
    EXPECT_EQ(changes, 1);
}

TEST_F(TaskSync, ChangesInTheTaskSourceRefreshOnceItIsQuiet) {
    auto& sync = open(connectedState({"inbox"}, {}), {taskList("inbox", "Inbox")});
    // Announcements come at 0, 0.1, 0.2, 0.3 and 0.4 s, and the loop then stands at 0.5 s. Each
    // one starts the wait anew: counted from the first, the wait would be over by now and a fetch
    // would show below.
    for (int i = 0; i < 5; ++i) {
        source->announceChange();
        loop.advance(0.1);
    }
    EXPECT_EQ(source->listFetches, 0);
    loop.advance(0.2);
    EXPECT_EQ(source->listFetches, 0);   // 0.3 s after the last
    // Now 0.36 s have passed since the last announcement, so the quiet time lies above 0.3 s and
    // at most at 0.36 s.
    loop.advance(0.06);
    EXPECT_EQ(source->listFetches, 1);
    settle();
    loop.advance(5);
    EXPECT_EQ(source->listFetches, 1);

    sync.disconnect();
    source->announceChange();
    loop.advance(5);
    EXPECT_EQ(source->listFetches, 1);
}

TEST_F(TaskSync, ConnectingAsksForAccessOnceAndThenRefreshes) {
    auto& sync = open({}, {taskList("inbox", "Inbox")});
    source->holdsAnswers = true;
    bool done = false;
    sync.connect([&] { done = true; });
    sync.connect();   // busy: returns at once
    EXPECT_EQ(source->accessRequests, 1);
    EXPECT_TRUE(sync.isBusy.get());
    // Gives the access answer and then those of the refresh that follows it; the one loaded list
    // below comes from that refresh.
    settle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(sync.state().isConnected);
    EXPECT_TRUE(stored().isConnected);
    EXPECT_EQ(sync.lists.get().size(), 1u);
    EXPECT_FALSE(sync.isBusy.get());
}

TEST_F(TaskSync, ARefusedConnectShowsWhereToAllowAccess) {
    auto& sync = open({});
    source->grantsAccess = false;
    sync.connect();
    settle();
    EXPECT_FALSE(sync.state().isConnected);
    EXPECT_TRUE(sync.accessDenied.get());
    EXPECT_EQ(sync.errorMessage.get(), "Allow Reminders access: the desktop\u2019s task service, Evolution Data Server, must be installed and running.");
    EXPECT_FALSE(sync.isBusy.get());
    EXPECT_EQ(source->listFetches, 0);

    // A failing request is told apart from a refusal: it gets the general sentence, even though
    // grantsAccess is still false. The refusal before does not block a second attempt.
    source->accessError = TaskError::store("no bus");
    sync.connect();
    settle();
    EXPECT_EQ(sync.errorMessage.get(), "Reminders could not be updated. Refresh or try again. Your timer keeps running.");
}

TEST_F(TaskSync, DisconnectingForgetsListsAndLinksButKeepsPreferencesAndSessions) {
    auto state = linkedState();
    state.preferences.order = TaskIntegrationPreferences::Order::list;
    state.selectedTask = state.cache[0].reference;
    auto& sync = openLinked(state);
    const UUID session = UUID::random();
    // Links of sessions to tasks live outside the saved state, which is why resetting that state
    // can leave them in place.
    sync.sessionTasks.set({{session, state.cache[0].reference}});

    // The save has to succeed before anything is dropped. Were the lists cleared first, a failed
    // write would leave no lists beside a store that still says connected.
    writesFail = true;
    sync.disconnect();
    EXPECT_TRUE(sync.state().isConnected);
    EXPECT_EQ(sync.lists.get().size(), 3u);
    EXPECT_EQ(sync.errorMessage.get(), "ORVANE could not save task settings. Please try again.");

    writesFail = false;
    sync.disconnect();
    // A default state with only the order carried over: the connection, shown lists, cache, links
    // and selection must all be back at their defaults, in memory and on disk.
    TaskIntegrationState expected;
    expected.preferences.order = TaskIntegrationPreferences::Order::list;
    EXPECT_EQ(sync.state(), expected);
    EXPECT_EQ(stored(), expected);
    EXPECT_TRUE(sync.lists.get().empty());
    EXPECT_FALSE(sync.errorMessage.get());
    EXPECT_EQ(sync.sessionTasks.get().size(), 1u);
}

// ---- Selection

TEST_F(TaskSync, SelectsOnlyOpenTasksOfShownListsWhileConnected) {
    auto& sync = openLinked();
    auto state = linkedState();
    sync.selectTask(state.cache[2].reference);   // hidden list
    sync.selectTask(state.cache[3].reference);   // completed
    EXPECT_FALSE(sync.selectedTask());
    EXPECT_EQ(changes, 0);

    auto renamed = state.cache[0].reference;
    renamed.title = "Renamed here";
    sync.selectTask(renamed);
    EXPECT_EQ(sync.selectedTask(), renamed);   // kept as given
    EXPECT_EQ(stored().selectedTask, renamed);

    sync.selectTask(std::nullopt);
    EXPECT_FALSE(sync.selectedTask());
}

TEST_F(TaskSync, NotConnectedRefusesATaskButClearsTheSelection) {
    auto state = linkedState();
    state.isConnected = false;
    state.selectedTask = state.cache[0].reference;
    auto& sync = open(state);
    EXPECT_FALSE(sync.selectedTask());   // stored, but not while disconnected
    // Refused, and the refusal leaves the earlier selection as it was rather than clearing it.
    sync.selectTask(state.cache[1].reference);
    EXPECT_EQ(sync.state().selectedTask, state.cache[0].reference);
    sync.selectTask(std::nullopt);
    EXPECT_FALSE(sync.state().selectedTask);
}

// ---- Lists and projects

TEST_F(TaskSync, ProjectLookupsSeeShownListsOnlyExceptTheLinkItself) {
    // Shopping is linked to errands but not shown, so linkedProject() still reports the link while
    // the lookups that start from the project come back empty. list() finds a hidden list too, as
    // it goes by the loaded ones.
    auto& sync = openLinked();
    EXPECT_EQ(sync.linkedProject("shop"), errands);   // hidden, still linked
    EXPECT_EQ(sync.linkedProject("nowhere"), std::nullopt);
    EXPECT_EQ(sync.linkedListIDs(writing), (std::vector<std::string>{"home", "inbox"}));   // in list order
    EXPECT_TRUE(sync.linkedListIDs(errands).empty());
    EXPECT_EQ(sync.list("shop")->title, "Shopping");
    EXPECT_FALSE(sync.list("nowhere"));
    EXPECT_EQ(taskIDs(sync.openTasksForProject(writing)), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(sync.openTasksForProject(errands).empty());
    EXPECT_FALSE(sync.suggestedTask(errands));
}

TEST_F(TaskSync, ShowingListsKeepsOnlyTheirTasksSelectionAndPendingChange) {
    auto state = linkedState();
    state.selectedTask = state.cache[0].reference;                        // inbox
    state.pending = PendingTaskAction{state.cache[1].reference, true, Date(1)};   // home
    auto& sync = open(state, threeLists(), state.cache);

    // Hiding another list keeps the selection.
    sync.setShownLists({"inbox", "shop"});
    EXPECT_EQ(sync.state().selectedTask, state.cache[0].reference);
    // The pending change was for b in Home, which is no longer shown, so it goes with that list;
    // the link of Home stays for when it is shown again.
    EXPECT_FALSE(sync.state().pending);
    EXPECT_EQ(sync.state().projectLinks, state.projectLinks);
    settle();   // and the newly shown list's tasks are read; the completed "d" was looked up again
    EXPECT_EQ(source->taskFetches.back(), (std::set<std::string>{"inbox", "shop"}));
    EXPECT_EQ(cachedIDs(), (std::vector<std::string>{"a", "c", "d"}));

    // With no list shown the cache and selection are emptied, but the loaded lists stay, so there
    // is still something to choose from.
    sync.setShownLists({});
    EXPECT_TRUE(sync.state().cache.empty());
    EXPECT_FALSE(sync.state().selectedTask);
    EXPECT_EQ(sync.lists.get().size(), 3u);
    EXPECT_EQ(stored().listIDs, std::set<std::string>{});
}

TEST_F(TaskSync, ShowingListsWhileBusyOrWithoutSavingChangesNothing) {
    auto& sync = open(linkedState(), threeLists());
    source->holdsAnswers = true;
    sync.refresh();
    sync.setShownLists({"shop"});
    EXPECT_EQ(sync.state().listIDs, (std::set<std::string>{"home", "inbox"}));
    // Ends the busy time, so that below only the failing write can stop the choice.
    settle();

    writesFail = true;
    const int fetches = source->listFetches;
    sync.setShownLists({"shop"});
    settle();
    EXPECT_EQ(source->listFetches, fetches);   // no refresh after a failed save
}

TEST_F(TaskSync, LinkingMovesAListBetweenProjectsAndSavesOnlyChanges) {
    auto& sync = openLinked();
    // A list belongs to one project at most: linking Inbox to errands takes it from writing.
    // Shopping is linked to errands too, but it is hidden and so missing from the result below.
    sync.setLinkedProject("inbox", errands);
    EXPECT_EQ(sync.linkedListIDs(writing), std::vector<std::string>{"home"});
    EXPECT_EQ(sync.linkedListIDs(errands), std::vector<std::string>{"inbox"});
    EXPECT_EQ(stored().projectLinks.at("inbox"), errands);
    EXPECT_EQ(changes, 1);
    sync.setLinkedProject("inbox", errands);
    EXPECT_EQ(changes, 1);
    sync.setLinkedProject("inbox", std::nullopt);
    EXPECT_FALSE(sync.linkedProject("inbox"));
    sync.setLinkedProject("never-loaded", writing);
    EXPECT_EQ(sync.linkedProject("never-loaded"), writing);

    sync.disconnect();
    // Disconnecting saves too, so the count is taken after it.
    const int saved = changes;
    sync.setLinkedProject("inbox", writing);
    EXPECT_EQ(changes, saved);
}

TEST_F(TaskSync, CountsAndSuggestionsAtTheCoordinatorsClock) {
    auto state = connectedState({"inbox", "home"}, {
        due(openTask("inbox", "minute-ago"), at(3, 12, 13, 59), true),
        due(openTask("inbox", "tonight"), at(3, 12), false),
        due(openTask("inbox", "yesterday"), at(3, 11), false),
        openTask("inbox", "undated"),
        completed(due(openTask("inbox", "done"), at(3, 1), false)),
        due(openTask("home", "next-week"), at(3, 19), false),
    });
    state.projectLinks = {{"inbox", writing}, {"home", errands}};
    auto& sync = open(state);
    sync.lists.set({taskList("home", "Home"), taskList("inbox", "Inbox")});
    // Four open tasks: minute-ago, tonight, yesterday and undated. The one named done is
    // completed, and next-week belongs to Home.
    EXPECT_EQ(sync.taskCounts("inbox"), (TaskCounts{4, 1, 2}));
    EXPECT_EQ(sync.taskCounts("nowhere"), (TaskCounts{}));

    // Late in the evening a whole-day task due today is still today.
    sync.now = [&] { return at(3, 12, 23, 30); };
    EXPECT_EQ(sync.taskCounts("inbox"), (TaskCounts{4, 1, 2}));

    // Back to 14:00. The task named yesterday is suggested as the earliest due open one; done is
    // due still earlier, on 1 March, but is completed.
    sync.now = [&] { return at(3, 12, 14); };
    EXPECT_EQ(sync.suggestedTask(writing)->reference.taskID, "yesterday");
    EXPECT_EQ(sync.suggestedTask(errands)->reference.taskID, "next-week");   // nothing more urgent there
    sync.selectTask(state.cache[5].reference);
    EXPECT_FALSE(sync.suggestedTask(writing));   // a task of another project is selected

    // Starts from the current state and drops the selection, so that only the preference can hold
    // the suggestion back.
    state = sync.state();
    state.selectedTask.reset();
    state.preferences.suggestsUrgentTask = false;
    ASSERT_TRUE(sync.save(state));
    EXPECT_FALSE(sync.suggestedTask(writing));
}

} // namespace
} // namespace orvane

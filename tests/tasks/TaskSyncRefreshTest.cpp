/*
 * Drives refreshes, single task changes and session prompts against a scripted task source. Saved
 * state and source tasks are set up apart, so a test can make them disagree and check what the
 * coordinator merges, drops, looks up or reports. A refresh reads the lists, then the open tasks
 * of the shown ones, then looks up single tasks that left them; a change saves a pending action,
 * looks at the task and writes only if needed. Tests that hold the answers step in between these
 * stages to save or disconnect.
 */
#include "TaskSyncFixture.h"

namespace orvane {
namespace {

using testing::connectedState;
using testing::openTask;
using testing::taskList;

const TaskError deniedAccess = TaskError(TaskProviderError(TaskProviderError::accessDenied));
const TaskError movedOn = TaskError(TaskProviderError(TaskProviderError::occurrenceChanged));
const char* const needsChecking = "A task change needs checking. Open the linked session to retry, or open Reminders.";
const char* const couldNotUpdate = "Reminders could not be updated. Refresh or try again. Your timer keeps running.";

struct Refresh : testing::TaskSyncFixture {
    // Inbox and Home shown, Errands hidden; the source holds these tasks.
    TaskSyncCoordinator& openInbox(TaskIntegrationState state, std::vector<ExternalTask> tasks) {
        return open(state, {taskList("errands", "Errands"), taskList("home", "Home"), taskList("inbox", "Inbox")},
                    std::move(tasks));
    }
    static TaskIntegrationState shown(std::vector<ExternalTask> cache = {}) {
        return connectedState({"inbox", "home"}, std::move(cache));
    }
    // The task ID is fixed, so two results of this function are the same series and differ in
    // their occurrence only.
    static ExternalTask weekly(const std::string& occurrence) {
        ExternalTask task = openTask("inbox", "water", "Water plants");
        task.isRecurring = true;
        task.canReopen = false;
        task.reference.occurrence = occurrence;
        return task;
    }
};

TEST_F(Refresh, ReadsListsAndOpenTasksOfTheShownListsThatStillExist) {
    auto state = shown({openTask("gone", "old")});
    state.listIDs.insert("gone");
    state.pending = PendingTaskAction{openTask("gone", "old").reference, true, Date(1)};
    auto& sync = openInbox(state, {openTask("inbox", "a"), openTask("errands", "hidden"), openTask("home", "b")});
    // Set far from the loop's time, so the check of refreshedAt tells the two clocks apart.
    sync.now = [] { return Date(0); };
    refreshNow();
    EXPECT_EQ(sync.lists.get().size(), 3u);
    EXPECT_EQ(source->taskFetches.back(), (std::set<std::string>{"home", "inbox"}));
    // The deleted list leaves the shown lists with its tasks and its pending change, silently;
    // Home stays shown although it has no open task left after this.
    EXPECT_EQ(sync.state().listIDs, (std::set<std::string>{"home", "inbox"}));
    EXPECT_EQ(cachedIDs(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(sync.state().pending);
    EXPECT_FALSE(sync.errorMessage.get());
    // Dated by the loop's wall clock, not by the coordinator's clock for urgency.
    EXPECT_EQ(sync.state().refreshedAt, loop.clock().now());
    EXPECT_EQ(stored(), sync.state());
    EXPECT_FALSE(sync.isBusy.get());

    // Removes b, the only task of Home: a list without open tasks is not a deleted list.
    source->allTasks.erase(source->allTasks.begin() + 2);
    refreshNow();
    EXPECT_EQ(sync.state().listIDs, (std::set<std::string>{"home", "inbox"}));
}

TEST_F(Refresh, RequestsWhileBusyMakeExactlyOneMoreRefresh) {
    auto& sync = openInbox(shown(), {});
    source->holdsAnswers = true;
    sync.refresh();
    EXPECT_TRUE(sync.isBusy.get());
    EXPECT_FALSE(sync.canChange(openTask("inbox", "a").reference));
    // Three requests during the first refresh become one that follows it, which makes 2 fetches
    // and not 4. Dropping them all would miss changes made after the first one had read.
    for (int i = 0; i < 3; ++i) sync.refresh();
    settle();
    EXPECT_EQ(source->listFetches, 2);
    EXPECT_FALSE(sync.isBusy.get());
}

TEST_F(Refresh, CachesTheFirstThousandAndKeepsASelectionBeyondThemWithItsNewTitles) {
    std::vector<ExternalTask> tasks;
    for (int i = 0; i < 1500; ++i) tasks.push_back(openTask("inbox", "t" + std::to_string(i), "Task " + std::to_string(i)));
    auto state = shown();
    // t1200 lies past the 1000 cached tasks, t0 to t999, yet the fetch has seen it, so it must
    // stay selected and take the title "Task 1200" from the source.
    state.selectedTask = tasks[1200].reference;
    state.selectedTask->title = "Old title";
    auto& sync = openInbox(state, tasks);
    refreshNow();
    ASSERT_EQ(sync.state().cache.size(), 1000u);
    EXPECT_EQ(sync.state().cache.back().reference.taskID, "t999");
    EXPECT_EQ(sync.state().selectedTask, tasks[1200].reference);
}

TEST_F(Refresh, LooksUpTheLastTwentyTasksThatLeftTheOpenOnes) {
    // 21 tasks are cached and none is open in the source: v0 to v19 are completed there, the last
    // one is gone. The final 20 of the 21 are looked up, v1 to v19 and "deleted", and 19 of those
    // are found.
    std::vector<ExternalTask> cache;
    for (int i = 0; i < 20; ++i) cache.push_back(openTask("inbox", "v" + std::to_string(i)));
    cache.push_back(openTask("home", "deleted"));
    auto state = shown(cache);
    state.selectedTask = cache.back().reference;
    std::vector<ExternalTask> source;
    for (int i = 0; i < 20; ++i) source.push_back(completed(cache[i]));   // ticked off elsewhere
    auto& sync = openInbox(state, source);
    refreshNow();
    // v0 was the 21st from last: it simply leaves. The others stay, completed; the deleted task
    // is looked up, and leaves the cache and the selection.
    std::vector<std::string> expected;
    for (int i = 1; i < 20; ++i) expected.push_back("v" + std::to_string(i));
    EXPECT_EQ(cachedIDs(), expected);
    EXPECT_TRUE(sync.state().cache[0].isCompleted);
    EXPECT_EQ(this->source->lookups.size(), 20u);
    EXPECT_FALSE(sync.state().selectedTask);
    // A task found deleted by a refresh goes without a message, unlike one that reloadTask() was
    // asked for.
    EXPECT_FALSE(sync.errorMessage.get());
}

TEST_F(Refresh, WhatIsSavedWhileTasksAreLookedUpStaysAndTheRefreshAddsWhatItLearned) {
    auto write = openTask("inbox", "write", "Write"), read = openTask("inbox", "read", "Read");
    auto done = openTask("inbox", "done", "Done elsewhere");
    // The state copies the task before it is renamed below, so the cache holds the old title and
    // the source the new one.
    auto state = shown({write, read, done});
    state.selectedTask = write.reference;
    read.reference.title = "Read chapter two";   // renamed in the task source since
    auto& sync = openInbox(state, {write, read, completed(done)});
    source->holdsAnswers = true;
    sync.refresh();
    // Answers are given one by one to stop the refresh while it looks up the completed task, after
    // it has read the other two.
    ASSERT_TRUE(source->answerNext());   // the lists
    ASSERT_TRUE(source->answerNext());   // the open tasks: now the task that left is looked up
    ASSERT_EQ(source->lookups, std::vector<std::string>{done.id()});
    ASSERT_EQ(source->heldAnswers(), 1u);

    // The picker, open meanwhile, takes another task; the settings change a preference.
    sync.selectTask(state.cache[1].reference);
    auto changed = sync.state();
    changed.preferences.offersNextTask = false;
    ASSERT_TRUE(sync.save(changed));
    settle();

    // The refresh has to merge into the state as it is now. Writing back the one it started from
    // would restore the earlier selection and the old preference.
    EXPECT_EQ(sync.state().selectedTask, read.reference);   // the pick, with its current title
    EXPECT_FALSE(sync.state().preferences.offersNextTask);
    EXPECT_EQ(cachedIDs(), (std::vector<std::string>{"write", "read", "done"}));
    EXPECT_TRUE(sync.state().cache[2].isCompleted);
    EXPECT_EQ(sync.state().refreshedAt, loop.clock().now());
    EXPECT_EQ(stored(), sync.state());
}

TEST_F(Refresh, APendingChangeIsClearedOnceItArrivedAndFlaggedWhileItHasNot) {
    auto task = openTask("inbox", "a");
    auto state = shown({task});
    // The action wants the task completed while the source still has it open, so the first refresh
    // keeps it and warns.
    state.pending = PendingTaskAction{task.reference, true, Date(1)};
    auto& sync = openInbox(state, {task});
    refreshNow();
    EXPECT_TRUE(sync.state().pending);
    EXPECT_EQ(sync.errorMessage.get(), needsChecking);
    EXPECT_TRUE(source->writes.empty());   // never sent again by a refresh

    // Now the source matches what the action wants. The task is no longer among the open ones, so
    // it is the lookup that finds it completed and lets the action be cleared.
    source->find(task.id())->isCompleted = true;   // done in the task application
    refreshNow();
    EXPECT_FALSE(sync.state().pending);
    ASSERT_EQ(sync.state().cache.size(), 1u);
    EXPECT_TRUE(sync.state().cache[0].isCompleted);
    EXPECT_FALSE(sync.errorMessage.get());
}

TEST_F(Refresh, LostAccessIsAskedForOnceAThenEmptiesWhatWasCached) {
    auto task = openTask("inbox", "a");
    auto state = shown({task});
    state.selectedTask = task.reference;
    state.pending = PendingTaskAction{task.reference, true, Date(1)};
    auto& sync = openInbox(state, {task});
    // One list set by hand against three in the source: the count of 1 below shows that the loaded
    // lists were neither cleared nor replaced.
    sync.lists.set({taskList("inbox", "Inbox")});
    source->hasAccess = false;
    source->grantsAccess = false;
    refreshNow();
    EXPECT_EQ(source->accessRequests, 1);
    EXPECT_TRUE(sync.accessDenied.get());
    EXPECT_EQ(sync.errorMessage.get(), "Allow Reminders access: the desktop\u2019s task service, Evolution Data Server, must be installed and running.");
    EXPECT_TRUE(sync.state().cache.empty());
    EXPECT_FALSE(sync.state().selectedTask);
    EXPECT_FALSE(sync.state().pending);
    EXPECT_EQ(sync.state().listIDs, state.listIDs);   // lists, links and connection stay
    EXPECT_EQ(stored(), sync.state());
    EXPECT_EQ(sync.lists.get().size(), 1u);

    refreshNow();
    EXPECT_EQ(source->accessRequests, 1);   // once per run
    EXPECT_TRUE(sync.accessDenied.get());

    // Access given back: the next refresh clears the flag.
    source->hasAccess = true;
    refreshNow();
    EXPECT_FALSE(sync.accessDenied.get());
}

TEST_F(Refresh, AccessGivenAgainWhenAskedMakesAFullRefreshFollow) {
    auto& sync = openInbox(shown(), {openTask("inbox", "a")});
    source->hasAccess = false;   // granted when asked
    refreshNow();
    EXPECT_EQ(source->accessRequests, 1);
    // The first fetch is denied, the request is granted, and a second refresh starts from the
    // lists again, which makes 2.
    EXPECT_EQ(source->listFetches, 2);
    EXPECT_EQ(cachedIDs(), std::vector<std::string>{"a"});
    EXPECT_FALSE(sync.errorMessage.get());
}

TEST_F(Refresh, AnyOtherFailureLeavesTheStateAsItWas) {
    auto state = shown({openTask("inbox", "a")});
    auto& sync = openInbox(state, {});
    // The source has no tasks, so a refresh that went on in spite of the error would drop a from
    // the cache.
    source->fetchError = TaskError::store("backend went away");
    refreshNow();
    EXPECT_EQ(sync.errorMessage.get(), couldNotUpdate);
    EXPECT_EQ(sync.state(), state);
    EXPECT_FALSE(sync.accessDenied.get());
}

TEST_F(Refresh, ADisconnectWhileWaitingLeavesTheDisconnectedStateAlone) {
    auto& sync = openInbox(shown({openTask("inbox", "a")}), {openTask("inbox", "b")});
    source->holdsAnswers = true;
    sync.refresh();
    ASSERT_TRUE(source->answerNext());   // the lists arrive; the tasks are still out
    // The lists are not published before the tasks have arrived as well, so a refresh cut off here
    // leaves nothing half loaded.
    EXPECT_TRUE(sync.lists.get().empty());
    // The answer with b is still on its way. Applied after this, it would bring lists and tasks
    // back into a state that was just reset.
    sync.disconnect();
    settle();
    EXPECT_TRUE(sync.lists.get().empty());
    EXPECT_FALSE(sync.isBusy.get());
    EXPECT_EQ(stored(), TaskIntegrationState{});
    EXPECT_EQ(sync.state(), TaskIntegrationState{});
}

// ---- Task changes

TEST_F(Refresh, TickingOffSavesThePendingChangeFirstAndClearsItOnSuccess) {
    auto task = openTask("inbox", "a");
    auto state = shown({task});
    state.selectedTask = task.reference;
    auto& sync = openInbox(state, {task});
    // Holding the answers freezes the change after its first save, so the stored action can be
    // read before the source has replied.
    source->holdsAnswers = true;
    sync.setCompleted(true, task.reference);
    // Stored before the task source is asked, with the loop's wall clock.
    ASSERT_TRUE(stored().pending);
    EXPECT_EQ(*stored().pending, (PendingTaskAction{task.reference, true, loop.clock().now()}));
    EXPECT_TRUE(source->writes.empty());
    settle();
    EXPECT_EQ(source->writes, (std::vector<std::pair<std::string, bool>>{{task.id(), true}}));
    EXPECT_FALSE(sync.state().pending);
    EXPECT_TRUE(sync.state().cache.back().isCompleted);
    EXPECT_FALSE(sync.state().selectedTask);
    EXPECT_FALSE(sync.isBusy.get());

    // Reopening never touches the selection.
    state = sync.state();
    // Saved directly, because selectTask() would refuse the task while it is completed.
    state.selectedTask = task.reference;
    ASSERT_TRUE(sync.save(state));
    sync.setCompleted(false, task.reference);
    settle();
    EXPECT_FALSE(sync.state().cache.back().isCompleted);
    EXPECT_EQ(sync.state().selectedTask, task.reference);
}

TEST_F(Refresh, ATaskAlreadyCompletedInTheSourceIsNotWrittenAgain) {
    auto task = openTask("inbox", "a");
    auto state = shown({task});
    state.selectedTask = task.reference;
    auto& sync = openInbox(state, {completed(task)});
    // The task is looked up before anything is written. It is found completed, which counts as
    // success: the action and the selection are cleared and the cache takes the source's version.
    sync.setCompleted(true, task.reference);
    settle();
    EXPECT_TRUE(source->writes.empty());
    EXPECT_FALSE(sync.state().pending);
    ASSERT_EQ(sync.state().cache.size(), 1u);
    EXPECT_TRUE(sync.state().cache[0].isCompleted);
    EXPECT_FALSE(sync.state().selectedTask);
}

TEST_F(Refresh, OneTaskChangeAtATime) {
    auto a = openTask("inbox", "a"), b = openTask("inbox", "b");
    auto state = shown({a, b});
    state.pending = PendingTaskAction{a.reference, true, Date(1)};
    auto& sync = openInbox(state, {a, b});
    // While a has a pending action, other tasks are blocked, because the state has room for one.
    // The same task may be changed again.
    EXPECT_FALSE(sync.canChange(b.reference));
    EXPECT_TRUE(sync.canChange(a.reference));
    EXPECT_FALSE(sync.canChange(openTask("errands", "x").reference));   // list not shown
    sync.setCompleted(true, b.reference);
    EXPECT_EQ(sync.state().pending->reference, a.reference);

    // A second change of the same task replaces the pending one.
    source->holdsAnswers = true;
    loop.advance(60);
    sync.setCompleted(false, a.reference);
    EXPECT_EQ(*sync.state().pending, (PendingTaskAction{a.reference, false, loop.clock().now()}));
}

TEST_F(Refresh, AFailedWriteStaysPendingAcrossARestart) {
    auto task = openTask("inbox", "a");
    auto& sync = openInbox(shown({task}), {task});
    // A store error says nothing about the task itself, so the action is kept for a retry and the
    // cache goes on showing the task as open.
    source->writeError = TaskError::store("backend went away");
    sync.setCompleted(true, task.reference);
    settle();
    EXPECT_EQ(sync.errorMessage.get(), couldNotUpdate);
    EXPECT_TRUE(sync.state().pending);
    EXPECT_FALSE(sync.state().cache[0].isCompleted);

    store.reset();
    openStore();
    // launch() reads what is on disk, whereas open() would first overwrite it. It also destroys
    // the old coordinator, so only the new reference may be used from here.
    auto& relaunched = launch();
    ASSERT_TRUE(relaunched.state().pending);
    EXPECT_EQ(relaunched.state().pending->reference, task.reference);
}

TEST_F(Refresh, ARefusedChangeIsDroppedWithItsSentence) {
    auto task = openTask("inbox", "a");
    // The source is empty, so the task cannot be found. That answer is final, unlike a failed
    // write: the action and the cached task are dropped instead of kept for a retry.
    auto& sync = openInbox(shown({task}), {});
    sync.setCompleted(true, task.reference);   // gone from the source
    settle();
    EXPECT_FALSE(sync.state().pending);
    EXPECT_TRUE(sync.state().cache.empty());
    EXPECT_EQ(sync.errorMessage.get(), "This task is no longer available. Your focus session is unchanged.");
}

TEST_F(Refresh, ADisconnectWhileAChangeWaitsLeavesTheDisconnectedStateAlone) {
    auto task = openTask("inbox", "a");
    auto& sync = openInbox(shown({task}), {task});
    source->holdsAnswers = true;
    sync.setCompleted(true, task.reference);
    // The lookup is still unanswered here. Its answer must not lead to the write, nor put the task
    // back into the reset state.
    sync.disconnect();
    settle();
    EXPECT_TRUE(source->writes.empty());
    EXPECT_EQ(sync.state(), TaskIntegrationState{});
    EXPECT_EQ(stored(), TaskIntegrationState{});
    EXPECT_FALSE(sync.isBusy.get());
}

TEST_F(Refresh, ReloadingATaskPutsItLastAndKeepsTheCacheBounded) {
    std::vector<ExternalTask> cache;
    // The cache is full with t0 to t999. Adding the new task at the end pushes out t0 at the
    // front, so 1000 remain and t1 comes first.
    for (int i = 0; i < 1000; ++i) cache.push_back(openTask("inbox", "t" + std::to_string(i)));
    auto fresh = openTask("inbox", "new", "New");
    auto& sync = openInbox(shown(cache), {fresh});
    sync.reloadTask(fresh.reference);
    settle();
    ASSERT_EQ(sync.state().cache.size(), 1000u);
    EXPECT_EQ(sync.state().cache.front().reference.taskID, "t1");
    EXPECT_EQ(sync.state().cache.back(), fresh);

    sync.reloadTask(cache[5].reference);   // deleted in the source
    settle();
    EXPECT_FALSE(sync.cachedTask(cache[5].reference));
    EXPECT_EQ(sync.errorMessage.get(), "This task is no longer available. Your focus session is unchanged.");
}

// A repeating task ticked off moves on to its next occurrence: the reference of the one that was
// completed meets another occurrence, which is the user's success and no error.
TEST_F(Refresh, ATickedOffRepeatingTaskStaysAsItWasCompleted) {
    auto thisWeek = weekly("0:2025:3:12:-1:-1");
    auto& sync = openInbox(shown({thisWeek}), {thisWeek});
    sync.setCompleted(true, thisWeek.reference);
    settle();
    // The series moved on: next week's occurrence is open.
    source->find(thisWeek.id())->reference.occurrence = "0:2025:3:19:-1:-1";
    source->allTasks[0].isCompleted = false;
    ASSERT_TRUE(sync.cachedTask(thisWeek.reference)->isCompleted);

    refreshNow();
    ASSERT_TRUE(sync.cachedTask(thisWeek.reference));
    EXPECT_TRUE(sync.cachedTask(thisWeek.reference)->isCompleted);
    EXPECT_FALSE(sync.errorMessage.get());

    // Both occurrences are now cached under one task ID, this week's completed and next week's
    // open, so a lookup by ID alone would mix them up.
    EXPECT_EQ(sync.openTasks()[0].reference.occurrence, "0:2025:3:19:-1:-1");

    sync.reloadTask(thisWeek.reference);
    settle();
    ASSERT_TRUE(sync.cachedTask(thisWeek.reference));
    EXPECT_TRUE(sync.cachedTask(thisWeek.reference)->isCompleted);
    EXPECT_FALSE(sync.errorMessage.get());
}

TEST_F(Refresh, AnOpenRepeatingTaskThatMovedOnIsStillAnError) {
    auto thisWeek = weekly("0:2025:3:12:-1:-1");
    auto& sync = openInbox(shown({thisWeek}), {});
    // The lookup is made to fail with occurrenceChanged. The cached entry is still open, so
    // nothing shows that the user finished it: it leaves the cache with a message.
    source->lookupErrors.insert_or_assign(thisWeek.id(), movedOn);
    sync.reloadTask(thisWeek.reference);
    settle();
    EXPECT_FALSE(sync.cachedTask(thisWeek.reference));
    EXPECT_EQ(sync.errorMessage.get(),
              "This repeating task has moved to another occurrence. Refresh and select the current task.");
}

// ---- Session prompts

TEST_F(Refresh, AsksAboutASessionsTaskOnlyWhileItCanStillBeTickedOff) {
    auto open = openTask("inbox", "open");
    auto readOnly = openTask("inbox", "ro");
    readOnly.canComplete = false;
    auto hidden = openTask("errands", "hidden");
    auto done = completed(openTask("inbox", "done"));
    auto& sync = openInbox(shown({open, readOnly, hidden, done}), {});
    std::map<UUID, ExternalTaskReference> links;
    std::map<std::string, UUID> sessions;
    // One session for each case; the last task is linked to a session but absent from the cache.
    for (const auto& task : {open, readOnly, hidden, done, openTask("inbox", "uncached")}) {
        const UUID session = UUID::random();
        links[session] = task.reference;
        sessions[task.reference.taskID] = session;
    }
    sync.sessionTasks.set(links);
    EXPECT_TRUE(sync.shouldAskCompletion(sessions["open"]));
    // In turn: canComplete is false, the list is not shown, the task is completed, it is not
    // cached. Each alone is enough to stop the question.
    for (const char* id : {"ro", "hidden", "done", "uncached"}) EXPECT_FALSE(sync.shouldAskCompletion(sessions[id])) << id;
    EXPECT_FALSE(sync.shouldAskCompletion(UUID::random()));   // a break has no task

    sync.answeredCompletionPrompts.set({sessions["open"]});
    EXPECT_FALSE(sync.shouldAskCompletion(sessions["open"]));
    sync.answeredCompletionPrompts.set({});
    auto state = sync.state();
    state.preferences.asksAtSessionEnd = false;
    ASSERT_TRUE(sync.save(state));
    EXPECT_FALSE(sync.shouldAskCompletion(sessions["open"]));
}

TEST_F(Refresh, TheNextTaskIsTheMostUrgentOtherOneOfTheSameList) {
    // This task is still open and due on 10 March, before the one due on the 12th, but is itself
    // left out; "overdue" is due earlier still, on the 1st, but belongs to Home. Of the remaining
    // two, the 12th wins over the 20th.
    auto finished = due(openTask("inbox", "finished"), at(3, 10), false);
    auto& sync = openInbox(shown({finished, due(openTask("inbox", "later"), at(3, 20), false),
                                  due(openTask("inbox", "today"), at(3, 12), false),
                                  due(openTask("home", "overdue"), at(3, 1), false)}),
                           {});
    EXPECT_EQ(sync.nextTask(finished.reference)->reference.taskID, "today");
    EXPECT_FALSE(sync.nextTask(openTask("errands", "x").reference));
    auto state = sync.state();
    state.preferences.offersNextTask = false;
    ASSERT_TRUE(sync.save(state));
    EXPECT_FALSE(sync.nextTask(finished.reference));
}

} // namespace
} // namespace orvane

/*
 * Runs RemindersTaskProvider against an in-memory reminder store on a run loop that moves only
 * when told to. Tests change the store's public fields, call the provider through the fixture's
 * wrappers, then check the answer together with the store's counters, which show how often it was
 * really asked. Provider operations answer through callbacks, and the wrappers drain the loop so
 * that a test can read the result like a plain return value. The mapping of due dates, occurrence
 * keys and colours is static and is called directly.
 */
#include "platform/foundation/Calendar.h"
#include "platform/reminders/MemoryReminderStore.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/UtcDate.h"
#include "tasks/RemindersTaskProvider.h"
#include "tasks/TaskProviderError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace orvane {
namespace {

using platform::reminders::MemoryReminderStore;
using platform::reminders::Reminder;
using platform::reminders::ReminderAuthorization;
using platform::reminders::ReminderColor;
using platform::reminders::ReminderDue;
using platform::reminders::ReminderList;
using platform::reminders::ReminderStoreError;

// Leaving hour, minute and second empty is what makes a due a whole day; occurrenceKey then writes
// -1 for the hour and the minute.
ReminderDue wholeDay(int year, int month, int day) { return {year, month, day, std::nullopt, std::nullopt, std::nullopt, ""}; }

struct RemindersProvider : ::testing::Test {
    platform::ManualRunLoop loop;
    // The provider takes ownership of the store through the unique_ptr below, and this raw pointer
    // only lets tests reach in, so it must not be deleted here. Declaration order matters: the
    // loop is built before the store that refers to it, and is destroyed after the provider and
    // the store.
    MemoryReminderStore* store = new MemoryReminderStore(loop);
    RemindersTaskProvider provider{std::unique_ptr<MemoryReminderStore>(store)};

    RemindersProvider() {
        // Tests rely on these positions: index 0 is work10, which takes changes, and index 2 is
        // work9, which does not. The order here is not title order, so a missing sort would show
        // in the lists test.
        store->taskLists = {{"work10", "Work 10", ReminderColor{1.0, 0.5, 0.0}, true},
                            {"errands", "errands", std::nullopt, true},
                            {"work9", "Work 9", ReminderColor{0.2, 0.4, 0.6}, false}};
        // Both work10 reminders count as one open task, because "done" is already completed.
        store->reminders = {reminder("milk", "errands"), reminder("report", "work10"),
                            reminder("done", "work10", true)};
    }

    static Reminder reminder(const std::string& id, const std::string& listID, bool completed = false) {
        Reminder r;
        r.id = id;
        r.listID = listID;
        r.title = id;
        r.isCompleted = completed;
        return r;
    }
    // The reference points into the store's vector, so use it at once: a later push_back or clear
    // leaves it dangling. An unknown id throws, which fails the test instead of handing back a
    // made-up reminder.
    Reminder& stored(const std::string& id) {
        for (auto& r : store->reminders)
            if (r.id == id) return r;
        throw std::logic_error("no reminder " + id);
    }

    // Runs one operation to its answer.
    template <class Result, class Operation> Result run(Operation operation) {
        // The callback writes into this local by reference, so the answer has to arrive while the
        // loop is drained below, before this function returns.
        std::optional<Result> answer;
        operation([&](Result result) { answer.emplace(std::move(result)); });
        // An operation must not call back from inside its own call, even when it could refuse
        // straight away. Callers can then rely on their code after the call running first.
        EXPECT_FALSE(answer) << "answered before the call returned";
        loop.runUntilIdle();
        EXPECT_TRUE(answer);
        return std::move(*answer);
    }
    TaskResult<std::vector<ExternalTaskList>> lists() {
        return run<TaskResult<std::vector<ExternalTaskList>>>([&](auto done) { provider.lists(done); });
    }
    TaskResult<std::vector<ExternalTask>> tasks(std::set<std::string> ids) {
        return run<TaskResult<std::vector<ExternalTask>>>([&](auto done) { provider.tasks(ids, done); });
    }
    TaskResult<ExternalTask> task(const ExternalTaskReference& reference) {
        return run<TaskResult<ExternalTask>>([&](auto done) { provider.task(reference, done); });
    }
    TaskResult<ExternalTask> setCompleted(const ExternalTaskReference& reference, bool completed) {
        return run<TaskResult<ExternalTask>>([&](auto done) { provider.setCompleted(reference, completed, done); });
    }
    // The reference a task picker would have made of the reminder as it is now.
    ExternalTaskReference referenceTo(const std::string& id) {
        // The result is a snapshot: later edits to the store do not touch it, which is how tests
        // obtain outdated references. The UTC calendar has no influence on the occurrence, since
        // occurrenceKey takes only the due's own fields.
        const Reminder& r = stored(id);
        for (const auto& list : store->taskLists)
            if (list.id == r.listID) return RemindersTaskProvider::makeTask(r, list, platform::Calendar("UTC")).reference;
        throw std::logic_error("no list " + r.listID);
    }
};

TEST_F(RemindersProvider, ListsComeInTitleOrderWithTheirOpenCounts) {
    // Title order ignores case and reads numbers by value, giving errands, Work 9, Work 10. A
    // plain byte comparison would give Work 10, Work 9, errands.
    auto result = lists();
    ASSERT_TRUE(result.ok());
    const std::vector<ExternalTaskList> expected = {
        {"errands", "errands", std::nullopt, 1},
        {"work9", "Work 9", "#336699", 0},   // no open task: 0, never absent
        {"work10", "Work 10", "#FF8000", 1},
    };
    EXPECT_EQ(result.value(), expected);
    EXPECT_EQ(store->fetches, 1);   // every count from one fetch

    // Without lists there is nothing to count, so the answer is an empty success and the fetch
    // counter stays at 1.
    store->taskLists.clear();
    result = lists();
    EXPECT_TRUE(result.ok() && result.value().empty());
    EXPECT_EQ(store->fetches, 1);
}

TEST_F(RemindersProvider, EveryReadChecksAccessBeforeAndAfterItsFetch) {
    store->authorization = ReminderAuthorization::denied;
    auto reference = ExternalTaskReference{TaskProviderID::reminders, "milk", "errands", "", "", std::nullopt};
    EXPECT_TRUE(lists().error().is(TaskProviderError::accessDenied));
    EXPECT_TRUE(tasks({"errands"}).error().is(TaskProviderError::accessDenied));
    // An empty selection needs no fetch, but access is still checked first, so the caller sees the
    // denial and not an empty success.
    EXPECT_TRUE(tasks({}).error().is(TaskProviderError::accessDenied));
    EXPECT_TRUE(task(reference).error().is(TaskProviderError::accessDenied));
    EXPECT_TRUE(setCompleted(reference, true).error().is(TaskProviderError::accessDenied));
    // A sum of zero proves that each refusal above came before the store was read or written.
    EXPECT_EQ(store->fetches + store->lookups + store->writes, 0);

    // Access taken away while a fetch is out: what was fetched is dropped.
    store->authorization = ReminderAuthorization::fullAccess;
    // The hook withdraws access once the first check has passed, so only a second check after the
    // fetch can produce the denial. It stays installed, which is why restoring full access is
    // enough to repeat the case for tasks.
    store->duringFetch = [this] { store->authorization = ReminderAuthorization::denied; };
    EXPECT_TRUE(lists().error().is(TaskProviderError::accessDenied));
    store->authorization = ReminderAuthorization::fullAccess;
    EXPECT_TRUE(tasks({"errands"}).error().is(TaskProviderError::accessDenied));
}

TEST_F(RemindersProvider, TasksOfTheGivenListsOnlyAndNoFetchForNone) {
    // An id that no list has is ignored, not reported as an error, and the completed reminder in
    // work10 is left out, so one task remains.
    auto result = tasks({"work10", "gone"});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1u);
    // The id joins provider, list, task and occurrence with colons. The last part is empty for a
    // task that does not repeat, but its colon stays.
    EXPECT_EQ(result.value()[0].reference.id(), "reminders:work10:report:");
    EXPECT_EQ(result.value()[0].reference.listTitle, "Work 10");

    // Neither set names a known list, so both are answered without reading reminders; the counter
    // still shows the one fetch from above.
    for (std::set<std::string> ids : {std::set<std::string>{}, std::set<std::string>{"gone"}}) {
        result = tasks(ids);
        EXPECT_TRUE(result.ok() && result.value().empty());
    }
    EXPECT_EQ(store->fetches, 1);
}

TEST_F(RemindersProvider, TasksAreMappedFromTheirReminders) {
    const platform::Calendar berlin("Europe/Berlin");
    Reminder r = reminder("call", "work9");
    // A missing title is replaced by a placeholder, whereas the empty title further down is kept
    // as it is.
    r.title.reset();
    r.due = ReminderDue{2025, 3, 12, 9, 30, std::nullopt, "America/New_York"};
    r.priority = 1;
    r.createdAt = Date(7e8);
    ExternalTask task = RemindersTaskProvider::makeTask(r, store->taskLists[2], berlin);
    EXPECT_EQ(task.reference.title, "Untitled task");
    // This reminder has a due date but does not repeat, and only repeating tasks carry an
    // occurrence.
    EXPECT_FALSE(task.reference.occurrence);
    EXPECT_FALSE(task.canComplete);   // Work 9 takes no changes
    EXPECT_FALSE(task.canReopen);
    EXPECT_EQ(task.dueDate, platform::Calendar("America/New_York").date(2025, 3, 12, 9, 30));   // its own zone
    EXPECT_EQ(task.dueHasTime, true);
    EXPECT_EQ(task.priority, 1);
    EXPECT_EQ(task.createdAt, Date(7e8));

    r.title = "";
    r.due = wholeDay(2025, 3, 12);
    r.hasRecurrenceRules = true;
    r.priority = 0;
    task = RemindersTaskProvider::makeTask(r, store->taskLists[0], berlin);
    EXPECT_EQ(task.reference.title, "");   // an empty title stays empty
    // After the leading 0 the key lists year, month, day, hour and minute, with -1 for an hour or
    // minute that is not set.
    EXPECT_EQ(task.reference.occurrence, "0:2025:3:12:-1:-1");
    EXPECT_EQ(task.dueDate, berlin.date(2025, 3, 12));   // the user's zone
    EXPECT_EQ(task.dueHasTime, false);
    // The same list allows completing but not reopening, because the reminder repeats.
    EXPECT_TRUE(task.isRecurring && task.canComplete && !task.canReopen);
    EXPECT_EQ(task.priority, 0);

    // A repeating reminder without a due date still gets a key, "undated", so it stays distinct
    // from a task that does not repeat and has no occurrence at all.
    r.due.reset();
    task = RemindersTaskProvider::makeTask(r, store->taskLists[0], berlin);
    EXPECT_EQ(task.reference.occurrence, "undated");
    EXPECT_FALSE(task.dueDate);
    // The flag is absent here, not false: without a due date there is nothing for it to describe.
    // The whole-day case above has it present and false.
    EXPECT_FALSE(task.dueHasTime);
}

// A time of day is read in its own zone; a zone name that no calendar knows is read in the user's
// zone, never as UTC.
TEST_F(RemindersProvider, DueTimesAreReadInTheirZoneOrTheUsers) {
    const platform::Calendar newYork("America/New_York");
    // All rows mean 17:00 on 24 December. Berlin is one hour ahead of UTC then, giving 16:00 UTC,
    // and New York five hours behind, giving 22:00 UTC. The row with the posix/ prefix expects
    // 22:00, so such a name counts as unknown even though it ends in a real zone name.
    struct Case {
        const char* zone;
        std::optional<Date> due;
    } cases[] = {
        {"UTC", testing::utc(2026, 12, 24, 17)},
        {"Europe/Berlin", testing::utc(2026, 12, 24, 16)},
        {"", testing::utc(2026, 12, 24, 22)},
        {"posix/Europe/Berlin", testing::utc(2026, 12, 24, 22)},
        {"Nowhere/Special", testing::utc(2026, 12, 24, 22)},
    };
    Reminder r = reminder("call", "work10");
    for (const auto& c : cases) {
        r.due = ReminderDue{2026, 12, 24, 17, 0, 0, c.zone};
        EXPECT_EQ(RemindersTaskProvider::makeTask(r, store->taskLists[0], newYork).dueDate, c.due) << c.zone;
    }
}

TEST_F(RemindersProvider, OccurrenceKeysAndColours) {
    EXPECT_EQ(RemindersTaskProvider::occurrenceKey(wholeDay(2025, 3, 12)), "0:2025:3:12:-1:-1");
    // The seconds and the zone name do not enter the key, so a change to either alone leaves an
    // existing reference valid.
    EXPECT_EQ(RemindersTaskProvider::occurrenceKey({2025, 3, 12, 9, 30, 15, "UTC"}), "0:2025:3:12:9:30");
    EXPECT_EQ(RemindersTaskProvider::occurrenceKey({}), "0:0:0:0:-1:-1");

    struct Case {
        std::optional<ReminderColor> color;
        std::optional<std::string> hex;
    };
    // Components are scaled by 255 and rounded: 0.5 gives 127.5, which becomes 128 or 80 in hex,
    // and 0.2 gives 51 or 33 in hex. A component above 1 or not a number yields no colour at all
    // instead of a clamped one.
    const Case cases[] = {
        {ReminderColor{1.0, 0.5, 0.0}, "#FF8000"},
        {ReminderColor{0.0, 0.0, 0.0}, "#000000"},
        {ReminderColor{0.2, 0.4, 0.6}, "#336699"},
        {std::nullopt, std::nullopt},
        {ReminderColor{1.2, 0.0, 0.0}, std::nullopt},   // outside sRGB
        {ReminderColor{std::nan(""), 0.0, 0.0}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(RemindersTaskProvider::colorHex(c.color), c.hex);
}

TEST_F(RemindersProvider, ARepeatingTaskIsFoundOnlyAtItsOccurrence) {
    Reminder weekly = reminder("water", "errands");
    weekly.hasRecurrenceRules = true;
    store->reminders.push_back(weekly);
    const auto undated = ExternalTaskReference{TaskProviderID::reminders, "water", "errands", "", "", "undated"};
    EXPECT_TRUE(task(undated).ok());
    // For a repeating task a reference without an occurrence matches nothing, not even a reminder
    // without a due date.
    auto withoutOccurrence = undated;
    withoutOccurrence.occurrence.reset();
    EXPECT_TRUE(task(withoutOccurrence).error().is(TaskProviderError::occurrenceChanged));

    stored("water").due = wholeDay(2025, 3, 12);
    // Taken while the due date is 12 March, so its key no longer matches once the date becomes 19
    // March, although task and list ids still do.
    auto current = referenceTo("water");
    EXPECT_EQ(current.occurrence, "0:2025:3:12:-1:-1");
    stored("water").due = wholeDay(2025, 3, 19);   // the series moved on
    EXPECT_TRUE(task(current).error().is(TaskProviderError::occurrenceChanged));
}

TEST_F(RemindersProvider, AMovedOrDeletedTaskIsUnavailable) {
    auto milk = referenceTo("milk");
    // The reminder still exists under its id, but the reference also names its list, so a move
    // counts as gone for reading and for completing alike.
    stored("milk").listID = "work10";
    EXPECT_TRUE(task(milk).error().is(TaskProviderError::unavailable));
    EXPECT_TRUE(setCompleted(milk, true).error().is(TaskProviderError::unavailable));
    store->reminders.clear();
    EXPECT_TRUE(task(milk).error().is(TaskProviderError::unavailable));
}

TEST_F(RemindersProvider, CompletingWritesOnlyWhatChanges) {
    auto report = referenceTo("report");
    auto result = setCompleted(report, true);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value().isCompleted);
    EXPECT_TRUE(stored("report").isCompleted);
    EXPECT_EQ(store->writes, 1);

    // Already completed: nothing is written, the task comes back completed.
    result = setCompleted(report, true);
    EXPECT_TRUE(result.ok() && result.value().isCompleted);
    EXPECT_EQ(store->writes, 1);

    // The reference made before completion still works, because completing a task that does not
    // repeat changes neither its ids nor its occurrence.
    result = setCompleted(report, false);
    EXPECT_TRUE(result.ok() && !result.value().isCompleted);
    EXPECT_FALSE(stored("report").isCompleted);
    EXPECT_EQ(store->writes, 2);
}

TEST_F(RemindersProvider, RefusesChangesItMustNotMake) {
    // It starts completed, so the request to reopen it asks for a real change and cannot pass as a
    // task already in the wanted state.
    Reminder weekly = reminder("water", "errands", true);
    weekly.hasRecurrenceRules = true;
    weekly.due = wholeDay(2025, 3, 12);
    store->reminders.push_back(weekly);
    store->reminders.push_back(reminder("plan", "work9"));

    // A repeating task is never reopened, even in a list that takes changes.
    auto water = referenceTo("water");
    EXPECT_TRUE(setCompleted(water, false).error().is(TaskProviderError::readOnly));
    // Nothing changes in a list that takes no changes.
    EXPECT_TRUE(setCompleted(referenceTo("plan"), true).error().is(TaskProviderError::readOnly));
    EXPECT_EQ(store->writes, 0);
}

TEST_F(RemindersProvider, ARepeatingTaskComesBackAtTheOccurrenceThatWasTickedOff) {
    Reminder weekly = reminder("water", "errands");
    weekly.hasRecurrenceRules = true;
    weekly.due = wholeDay(2025, 3, 12);
    store->reminders.push_back(weekly);
    auto result = setCompleted(referenceTo("water"), true);
    ASSERT_TRUE(result.ok());
    // The answer keeps the 12 March key that the caller passed in, so the caller can match it to
    // the reference it already holds.
    EXPECT_EQ(result.value().reference.occurrence, "0:2025:3:12:-1:-1");
    EXPECT_TRUE(result.value().isCompleted);
}

TEST_F(RemindersProvider, AFailedWriteForgetsTheOpenListsAndPassesItsErrorOn) {
    auto report = referenceTo("report");
    store->writeError = ReminderStoreError{"backend went away"};
    auto result = setCompleted(report, true);
    ASSERT_FALSE(result.ok());
    // A store failure is not one of the provider's own refusals: refusal() is empty and the
    // store's message comes through unchanged. Callers can use this to tell the two kinds of error
    // apart.
    EXPECT_FALSE(result.error().refusal());
    EXPECT_EQ(result.error().message(), "backend went away");
    // The reset happens on the failed write itself, before any later read, and the stored reminder
    // is left open.
    EXPECT_EQ(store->resets, 1);
    EXPECT_FALSE(stored("report").isCompleted);

    store->readError = ReminderStoreError{"cannot read"};
    EXPECT_EQ(lists().error().message(), "cannot read");
    EXPECT_EQ(tasks({"errands"}).error().message(), "cannot read");
}

TEST_F(RemindersProvider, AccessRequestsAndChanges) {
    auto request = [&] {
        return run<std::optional<TaskError>>([&](auto done) { provider.requestAccess(done); });
    };
    store->authorization = ReminderAuthorization::notDetermined;
    // An empty optional means that access was granted; there is no separate success value.
    EXPECT_EQ(request(), std::nullopt);
    EXPECT_EQ(store->authorization, ReminderAuthorization::fullAccess);
    // Access is already full at this point, yet the new refusal is reported, so an earlier grant
    // does not cut a request short.
    store->grantsAccess = false;
    EXPECT_TRUE(request()->is(TaskProviderError::accessDenied));
    // The store still refuses access as well, but its error takes precedence and is passed on with
    // its message, not turned into accessDenied.
    store->accessError = ReminderStoreError{"no bus"};
    EXPECT_EQ(request()->message(), "no bus");
    EXPECT_FALSE(request()->refusal());

    int changes = 0;
    provider.onChange = [&] { ++changes; };
    store->announceChange();
    // Draining the loop first lets a notification queued on it arrive before the count is checked.
    loop.runUntilIdle();
    EXPECT_EQ(changes, 1);

    provider.openApp();
    EXPECT_EQ(store->applicationLaunches, 1);
}

} // namespace
} // namespace orvane

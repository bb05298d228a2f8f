/*
 * Checks what the store's load calls return for rows that are stored, absent, out of range,
 * duplicated or unreadable, and which of those calls write. Records go in through the upsert and
 * save calls, or straight into mainContext() where a test wants rows such as duplicates or broken
 * payloads. Differences in commitCount() show whether a load saved something, and the
 * readValidator and writeValidator hooks throw to play a failing disk. A failed read sets
 * readErrorMessage(), and from then on saves throw WorldStoreReadError; task payloads that do not
 * decode are the exception.
 */
#include "StoreFixture.h"
#include "StoreRecords.h"

#include "model/projects/FocusProject.h"
#include "model/settings/AppPreferences.h"
#include "model/settings/PomodoroSettings.h"
#include "model/settings/WallpaperSettings.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/TaskIntegrationState.h"
#include "persistence/WorldStoreReadError.h"
#include "persistence/schema/CurrentSchema.h"
#include "persistence/store/StoreError.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace store_reads_test {

using namespace orvane;
using namespace orvane::testing;

namespace {

// Keeps the order and repeats of the records, so a comparison of ids also shows a wrong order or a
// row that is listed twice.
std::vector<UUID> idsOf(const auto& records) {
    std::vector<UUID> ids;
    for (const auto& r : records) ids.push_back(r.id);
    return ids;
}

} // namespace

TEST(StoreReads, AFreshStoreGivesDefaultsAndNothingElse) {
    StoreFixture f;
    auto store = f.open();
    EXPECT_TRUE(store->loadSessions().empty());
    EXPECT_TRUE(store->loadWorldObjects().empty());
    EXPECT_EQ(store->loadPomodoroSettings(), PomodoroSettings{});
    EXPECT_EQ(store->loadWallpaperSettings(), WallpaperSettings{});
    EXPECT_EQ(store->loadAppPreferences(), AppPreferences{});
    // Onboarding, the preset run and the open session have no default value to fall back on;
    // without a row they come back empty, unlike the settings above.
    EXPECT_FALSE(store->loadOnboardingState());
    EXPECT_TRUE(store->loadTimerPresets().empty());
    EXPECT_FALSE(store->loadActiveTimerPresetRun());
    EXPECT_FALSE(store->loadActiveSession(std::nullopt, false, Date(0)));
    EXPECT_EQ(store->loadTaskIntegrationState(), TaskIntegrationState{});
    EXPECT_TRUE(store->loadSessionTasks().empty());
    // Projects are the one list that is not empty in a new store, because opening it has seeded
    // the defaults.
    EXPECT_EQ(store->loadProjects(false), FocusProject::defaultProjects());
    EXPECT_FALSE(store->isDisplaySetupCompleted());
    EXPECT_FALSE(store->readErrorMessage());
}

TEST(StoreReads, ListsComeInTheirOrderWithTiesBrokenByID) {
    StoreFixture f;
    auto store = f.open();
    // Sessions, newest first by end (start when unfinished), equal ends by id ascending.
    auto a = completedFocus(3, Date(1000), 500);  // ends 1500
    auto b = completedFocus(1, Date(1200), 300);  // ends 1500, lower id
    auto c = runningFocus(2, Date(1400));         // no end: sorts at 1400
    auto d = completedFocus(4, Date(2000), 100);  // ends 2100
    // Written in an order that is neither the expected one nor its reverse, so that returning rows
    // as stored cannot pass.
    for (const auto& s : {a, c, d, b}) store->upsertSession(s);
    // Objects, oldest first, equal creation by id ascending.
    store->upsertWorldObject(plantedTree(12, a, Date(50)));
    store->upsertWorldObject(plantedTree(11, b, Date(50)));
    store->upsertWorldObject(plantedTree(10, d, Date(60)));
    store->upsertWorldObject(plantedTree(13, d, Date(40)));
    // Projects: the defaults first, in their own order, even before older projects; then by
    // creation; then by name ignoring case.
    auto userProject = [](int n, const char* name, Date createdAt) {
        FocusProject p;
        p.id = numberedID(n);
        p.name = name;
        p.colorHex = "#123456";
        p.preferredObjectFamily = "oak";
        p.createdAt = createdAt;
        return p;
    };
    store->upsertProject(userProject(22, "Beta", Date(5)));
    store->upsertProject(userProject(21, "older", Date(-100)));
    store->upsertProject(userProject(23, "alpha", Date(5)));
    auto archived = userProject(24, "Gone", Date(1));
    archived.archivedAt = Date(9);
    store->upsertProject(archived);
    store->save();

    // By end: 2100, then 1500 twice with id 1 ahead of id 3, then the unfinished session at its
    // start, 1400. Although b started after a, the tie is settled by id and not by start.
    EXPECT_EQ(idsOf(store->loadSessions()), (std::vector<UUID>{d.id, b.id, a.id, c.id}));
    EXPECT_EQ(idsOf(store->loadWorldObjects()),
              (std::vector<UUID>{numberedID(13), numberedID(11), numberedID(12), numberedID(10)}));

    std::vector<std::string> names;
    for (const auto& p : store->loadProjects(true)) names.push_back(p.name);
    // "older" was created at -100 and still follows the defaults. After it come "Gone" at 1 and
    // the two created at 5, where alpha stands before Beta; comparing bytes would put the capital
    // B first.
    EXPECT_EQ(names, (std::vector<std::string>{"Work", "Study", "Personal", "Deep Work", "older", "Gone", "alpha", "Beta"}));
    names.clear();
    // Leaving the archived project out must not disturb the order of the others.
    for (const auto& p : store->loadProjects(false)) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Work", "Study", "Personal", "Deep Work", "older", "alpha", "Beta"}));
}

// Histories are mostly written in time order, so the rows come back ordered or exactly reversed;
// the lists must come out the same whatever order the rows were written in.
TEST(StoreReads, ListsAreOrderedTheSameWhateverOrderTheRowsWereWrittenIn) {
    // Sessions ending at 1200, 1300, ... 1600, and one more ending at 1300 with a higher id.
    std::vector<FocusSession> sessions;
    // For n = 1 the session starts at 1100 and lasts 100, so it ends at 1200; n = 5 ends at 1600.
    // Session n stands at position n - 1, which is what the case lists refer to.
    for (int n = 1; n <= 5; ++n) sessions.push_back(completedFocus(n, Date(1000 + 100 * n), 100));
    auto tied = completedFocus(9, Date(1250), 50); // ends 1300 with session 2, higher id
    struct Case {
        const char* name;
        std::vector<int> writes; // positions in `sessions`, 5 being `tied`
        std::vector<int> newestFirst;
    };
    const Case cases[] = {
        {"in time order", {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}},
        {"reversed", {4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}},
        {"in time order with a tie", {0, 1, 5, 2, 3, 4}, {4, 3, 2, 1, 5, 0}},
        {"reversed with a tie", {4, 3, 2, 5, 1, 0}, {4, 3, 2, 1, 5, 0}},
        {"mixed", {2, 0, 4, 1, 3}, {4, 3, 2, 1, 0}},
    };
    // Appended last to get position 5. The cases without a tie do not mention that position, so
    // they never store this session.
    sessions.push_back(tied);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        auto store = f.open();
        for (int i : c.writes) {
            // Goes by position, so the same session object is stored in each case and only the
            // order of writing differs.
            store->upsertSession(sessions[i]);
            // Planted in the order the sessions were written, dated by their end.
            store->upsertWorldObject(plantedTree(20 + i, sessions[i], *sessions[i].endedAt));
        }
        store->save();
        std::vector<UUID> sessionIDs, oldestTrees;
        for (int i : c.newestFirst) sessionIDs.push_back(sessions[i].id);
        // Trees are expected oldest first, so the list is walked backwards. With the tie, {4, 3,
        // 2, 1, 5, 0} gives the trees 20, 25, 21, 22, 23, 24, where 25 and 21 share a date and
        // stand in the wrong order of ids; swapping positions 1 and 2 puts 21 first.
        for (auto i = c.newestFirst.rbegin(); i != c.newestFirst.rend(); ++i) oldestTrees.push_back(numberedID(20 + *i));
        // Equal creation moments order by id, as equal ends do the other way round.
        if (c.writes.size() == 6) std::swap(oldestTrees[1], oldestTrees[2]);
        EXPECT_EQ(idsOf(store->loadSessions()), sessionIDs);
        EXPECT_EQ(idsOf(store->loadWorldObjects()), oldestTrees);
    }
}

TEST(StoreReads, PresetsAreNormalisedAndOrderedWithoutWritingBack) {
    StoreFixture f;
    auto store = f.open();
    // Each field of this preset lies outside what a load may return: a padded name that is too
    // long, a negative sort order and, below, minutes and rounds beyond both ends of their ranges.
    auto loose = preset(1, "   " + std::string(40, 'x') + "  ", -3, Date(300));
    loose.focusMinutes = 0;
    loose.breakMinutes = 500;
    loose.roundCount = 40;
    loose.worldID = "   ";
    loose.updatedAt = Date(200); // before its creation
    store->upsertTimerPreset(loose);
    store->upsertTimerPreset(preset(2, "Beta", 1, Date(100)));
    store->upsertTimerPreset(preset(3, "alpha", 1, Date(100)));
    store->upsertTimerPreset(preset(4, "Evening", 0, Date(400)));
    store->save();

    auto presets = store->loadTimerPresets();
    ASSERT_EQ(presets.size(), 4u);
    // Presets 1 and 4 lead with sort order 0, 1 being created earlier (300 against 400). The other
    // two share sort order and creation, so the name decides without regard to case: alpha, id 3,
    // comes before Beta, id 2.
    EXPECT_EQ(idsOf(presets), (std::vector<UUID>{numberedID(1), numberedID(4), numberedID(3), numberedID(2)}));
    const auto& p = presets[0];
    // The blanks are taken off before the cut to 30 characters; cutting first would keep the three
    // leading blanks and only 27 letters.
    EXPECT_EQ(p.name, std::string(30, 'x'));
    EXPECT_EQ(p.focusMinutes, 1);
    // Numbers are moved to the nearest allowed value: 500 minutes of break become 60, 40 rounds
    // become 12, and the 0 minutes of focus above become 1.
    EXPECT_EQ(p.breakMinutes, 60);
    EXPECT_EQ(p.roundCount, 12);
    EXPECT_EQ(p.sortOrder, 0);
    EXPECT_EQ(p.worldID, "tannewyk");
    // The update at 200 lies before the creation at 300, so it is raised to the creation date.
    EXPECT_EQ(p.updatedAt, Date(300));

    // fetchRows gives the row as stored. It still holds 0 and -3, so the load corrected its own
    // result and not the store.
    auto row = store->fetchRows<PersistentTimerPreset>("id", numberedID(1)).at(0);
    EXPECT_EQ(row.focusMinutes, 0);
    EXPECT_EQ(row.sortOrder, -3);
}

TEST(StoreReads, RestoringTheLatestOpenSessionCancelsTheOthersInOneSave) {
    StoreFixture f;
    auto store = f.open();
    const Date now(10'000);
    auto newest = runningFocus(1, Date(9'000));
    // Runs at half speed (3000 s of wall time for 1500 s): 600 s of wall time are 300 s.
    auto running = runningFocus(2, Date(8'000));
    running.runtimeDurationSeconds = 3000;
    running.actualDurationSeconds = 100;
    running.lastStartedAt = Date(9'400);
    auto paused = runningFocus(3, Date(7'000));
    paused.status = SessionStatus::paused;
    paused.actualDurationSeconds = 42;
    paused.lastStartedAt = std::nullopt;
    auto done = completedFocus(4, Date(1'000));
    // The session to be restored is neither the first nor the last one written, so it has to be
    // found by its start and not by its place in the table.
    for (const auto& s : {running, newest, done, paused}) store->upsertSession(s);
    store->save();
    int commits = store->mainContext().commitCount();

    auto restored = store->loadActiveSession(std::nullopt, false, now);
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, newest);
    // Two sessions are cancelled with one commit. With a commit for each, a failure in between
    // could leave one cancelled and the other still open.
    EXPECT_EQ(store->mainContext().commitCount(), commits + 1);

    std::map<UUID, FocusSession> stored;
    for (auto& s : store->loadSessions()) stored[s.id] = s;
    EXPECT_EQ(stored[newest.id], newest);
    EXPECT_EQ(stored[done.id], done);
    for (const auto& s : {running, paused}) {
        EXPECT_EQ(stored[s.id].status, SessionStatus::cancelled);
        EXPECT_EQ(stored[s.id].endedAt, now);
        EXPECT_FALSE(stored[s.id].lastStartedAt);
    }
    // The last stretch ran from 9400 to 10000, which is 600 s of wall time. At 1500 s planned for
    // 3000 s of running that counts as 300 s, added to the 100 s already recorded.
    EXPECT_DOUBLE_EQ(stored[running.id].actualDurationSeconds, 400);
    // A paused session has no running stretch, so the recorded 42 s stand although it started 3000
    // s before now.
    EXPECT_DOUBLE_EQ(stored[paused.id].actualDurationSeconds, 42);

    // A session started ahead of now (the clock was set back) ends at its start, and a stretch
    // that began after that end adds nothing rather than taking time away.
    auto ahead = runningFocus(5, Date(20'000));
    ahead.actualDurationSeconds = 0;
    ahead.lastStartedAt = Date(20'500);
    store->upsertSession(ahead);
    store->save();
    commits = store->mainContext().commitCount();
    // By its start at 20000 the new session would be the latest. The id passed in decides instead,
    // so newest is restored and the one ahead of it is cancelled.
    restored = store->loadActiveSession(newest.id, true, now);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->id, newest.id);
    auto cancelled = store->fetchRows<PersistentFocusSession>("id", ahead.id).at(0).focusSession();
    // The end is the later of now (10000) and the session's start (20000). The stretch that began
    // at 20500 would count as -500 s against that end and is taken as 0.
    EXPECT_EQ(cancelled.endedAt, Date(20'000));
    EXPECT_EQ(cancelled.actualDurationSeconds, 0);
    EXPECT_EQ(store->mainContext().commitCount(), commits + 1);

    // Only the restored session is open now: nothing to cancel, nothing saved.
    EXPECT_EQ(store->loadActiveSession(std::nullopt, false, now), newest);
    EXPECT_EQ(store->mainContext().commitCount(), commits + 1);
}

TEST(StoreReads, APresetRunRestoresOnlyItsOwnSession) {
    struct Case {
        const char* name;
        std::optional<int> preferred;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"the run's session", 2, 2},
        {"a session that is not open", 9, std::nullopt},
        {"a run without a session", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        auto store = f.open();
        // Session 3 is the latest of the three. A load that fell back on the latest would return
        // it in the cases where no session is expected.
        for (int n : {1, 2, 3}) store->upsertSession(runningFocus(n, Date(1000 * n)));
        store->save();
        std::optional<UUID> preferred;
        if (c.preferred) preferred = numberedID(*c.preferred);
        std::optional<UUID> expected;
        if (c.expected) expected = numberedID(*c.expected);

        // The true marks the call as made for a preset run: without a matching open session
        // nothing is restored, whereas the earlier tests pass false and get the latest one.
        auto restored = store->loadActiveSession(preferred, true, Date(5000));
        EXPECT_EQ(restored ? std::optional<UUID>(restored->id) : std::nullopt, expected);
        // When expected is empty no id equals it, so all three sessions must be cancelled. That is
        // the outcome for an id that is not open as well as for a run without a session.
        for (const auto& s : store->loadSessions())
            EXPECT_EQ(s.status, s.id == expected ? SessionStatus::running : SessionStatus::cancelled);
    }
}

TEST(StoreReads, ASecondRowOfTheRestoredSessionIsNotCancelledOverIt) {
    StoreFixture f;
    auto store = f.open();
    auto session = runningFocus(1, Date(1000));
    // Inserted directly, because upserting the same id twice would update the first row instead of
    // adding a second.
    store->mainContext().insert(PersistentFocusSession(session));
    store->mainContext().insert(PersistentFocusSession(session));
    store->save();
    auto restored = store->loadActiveSession(std::nullopt, false, Date(2000));
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, session);
    // Both rows carry the restored id, so neither is a leftover. Cancelling the second by its id
    // would end the very session that was just handed back.
    for (const auto& s : store->loadSessions()) EXPECT_EQ(s.status, SessionStatus::running);
}

TEST(StoreReads, RestoringFailsWithoutReturningASessionWhenItsReadOrSaveFails) {
    {
        StoreFixture f;
        auto store = f.open();
        store->readValidator = [] { throw StoreError("damaged"); };
        // Unlike the loads that return a fallback, this one passes the error on, so the caller
        // cannot take a failed read for there being no open session.
        EXPECT_THROW(store->loadActiveSession(std::nullopt, false, Date(0)), StoreError);
        EXPECT_TRUE(store->readErrorMessage());
    }
    {
        StoreFixture f;
        auto store = f.open();
        store->upsertSession(runningFocus(1, Date(1000)));
        store->upsertSession(runningFocus(2, Date(2000)));
        store->save();
        store->writeValidator = [] { throw StoreError("disk full"); };
        EXPECT_THROW(store->loadActiveSession(std::nullopt, false, Date(3000)), StoreError);
        // The hook is taken off so that the state can be looked at without it.
        store->writeValidator = nullptr;
        for (const auto& s : store->loadSessions()) EXPECT_EQ(s.status, SessionStatus::running);
        // The cancellations that could not be saved must not stay pending, or the next unrelated
        // save would store them after all.
        EXPECT_FALSE(store->mainContext().hasChanges());
    }
}

TEST(StoreReads, TheActiveRunIsTheLatestStartedAndAnUnreadableOneBlocksSaves) {
    StoreFixture f;
    auto store = f.open();
    // The latest start, 300, belongs to the middle row, so taking the first or the last row would
    // give another run.
    store->mainContext().insert(PersistentActiveTimerPresetRun(presetRun(1, Date(100))));
    store->mainContext().insert(PersistentActiveTimerPresetRun(presetRun(3, Date(300))));
    store->mainContext().insert(PersistentActiveTimerPresetRun(presetRun(5, Date(200))));
    store->save();
    auto run = store->loadActiveTimerPresetRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->id, numberedID(3));

    // Its start at 400 makes it the run that is chosen. The load does not go back to the readable
    // run 3 behind it; it returns nothing and records a read failure.
    PersistentActiveTimerPresetRun broken(presetRun(7, Date(400)));
    broken.runData = "{not json";
    store->mainContext().insert(broken);
    store->save();
    EXPECT_FALSE(store->loadActiveTimerPresetRun());
    EXPECT_TRUE(store->readErrorMessage());
    EXPECT_EQ(f.count(DiagnosticEvent::storeReadFailed), 1);
    // The settings have nothing to do with the broken run. Once a read has failed, the store
    // refuses to save those too.
    EXPECT_THROW(store->savePomodoroSettings(PomodoroSettings{}), WorldStoreReadError);
}

TEST(StoreReads, StaleTaskDataAreClearedAndSavedSo) {
    StoreFixture f;
    auto store = f.open();
    TaskIntegrationState state;
    state.isConnected = true;
    state.listIDs = {"inbox"};
    state.selectedTask = task("1");
    ExternalTask cached;
    cached.reference = task("2");
    state.cache = {cached};
    state.pending = PendingTaskAction{task("2"), true, Date(10)};
    state.refreshedAt = Date(0); // retention ends 30 days later
    store->saveTaskIntegrationState(state);

    // Day 29 still lies inside the 30 days that began at 0, so the state comes back whole.
    f.clock.setNow(Date(29 * 86400.0));
    EXPECT_EQ(store->loadTaskIntegrationState(), state);

    f.clock.setNow(Date(31 * 86400.0));
    int commits = store->mainContext().commitCount();
    auto loaded = store->loadTaskIntegrationState();
    // What is emptied are the copies of task data and the action waiting on them. The connection
    // and the chosen lists stay, so the person does not have to connect again.
    auto cleared = state;
    cleared.selectedTask = std::nullopt;
    cleared.cache.clear();
    cleared.pending = std::nullopt;
    cleared.refreshedAt = std::nullopt;
    EXPECT_EQ(loaded, cleared);
    // This load writes: the cleared state is saved at once, so the stale data leave the file and
    // not just the returned value.
    EXPECT_EQ(store->mainContext().commitCount(), commits + 1);
    auto rows = store->fetchRows<PersistentTaskIntegration>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state(), cleared);
    // The save on day 31 starts a new period of 30 days, which gives day 61.
    EXPECT_EQ(rows[0].retentionExpiresAt, Date(61 * 86400.0));

    // A payload that does not decode gives the default state; it is no read failure.
    store->deleteTaskIntegrationRows();
    PersistentTaskIntegration damaged(state, Date(0));
    // Valid JSON, but an array that does not decode to a state. In contrast to a broken preset
    // run, this leaves saving open.
    damaged.payload = "[]";
    store->mainContext().insert(damaged);
    store->save();
    EXPECT_EQ(store->loadTaskIntegrationState(), TaskIntegrationState{});
    EXPECT_FALSE(store->readErrorMessage());
}

TEST(StoreReads, SessionTaskLinksSkipUnreadableRowsAndTheLaterRowWins) {
    StoreFixture f;
    auto store = f.open();
    auto one = completedFocus(1, Date(0)), two = completedFocus(2, Date(0));
    // Two rows for one session. The map has room for one link per session, and it has to be the
    // one inserted last.
    store->mainContext().insert(PersistentSessionTask(one, task("a")));
    store->mainContext().insert(PersistentSessionTask(one, task("b")));
    PersistentSessionTask broken(two, task("c"));
    broken.payload = "{}";
    store->mainContext().insert(broken);
    store->save();
    auto links = store->loadSessionTasks();
    // Session two is missing altogether: its payload does not decode, and the row is passed over
    // without holding back the readable ones.
    EXPECT_EQ(links, (std::map<UUID, ExternalTaskReference>{{one.id, task("b")}}));
    EXPECT_FALSE(store->readErrorMessage());
}

// Lists refreshed for a few ids equal fresh loads: rows changed, added, removed, an id named twice
// and an id with two rows, whose keys tie and whose row order must hold.
TEST(StoreReads, RefreshedListsEqualFreshLoads) {
    StoreFixture f;
    auto store = f.open();
    auto a = completedFocus(1, Date(1000), 500);
    auto b = completedFocus(2, Date(3000), 500);
    auto gone = completedFocus(3, Date(2000), 500);
    for (const auto& s : {a, b, gone}) store->upsertSession(s);
    store->upsertWorldObject(plantedTree(11, a, Date(1500)));
    store->upsertWorldObject(plantedTree(12, b, Date(3500)));
    store->save();
    // The lists are taken before the changes, so the refresh further down has real differences to
    // bring in.
    auto sessions = store->loadSessions();
    auto objects = store->loadWorldObjects();

    auto moved = a;
    moved.endedAt = Date(4000);   // now the newest
    auto added = completedFocus(4, Date(2500), 100);
    auto tree = plantedTree(13, added, Date(2600));
    store->upsertSession(moved);
    store->upsertSession(added);
    store->mainContext().removeAll<PersistentFocusSession>("id", gone.id);
    store->upsertWorldObject(tree);
    store->save();
    // A second row of one id, as a damaged store may hold: both stay, in row order.
    auto twin = added;
    twin.actualDurationSeconds = 7;
    // insert adds a row whatever its id, whereas upsertSession would have changed the existing
    // one.
    store->mainContext().insert(PersistentFocusSession(twin));
    store->save();

    // The ids cover a changed row, a new one, a removed one and a repeat. Naming an id twice must
    // not list its rows twice.
    EXPECT_TRUE(store->refreshSessions(sessions, {moved.id, added.id, gone.id, added.id}));
    EXPECT_TRUE(store->refreshWorldObjects(objects, {tree.id}));
    EXPECT_EQ(sessions, store->loadSessions());
    EXPECT_EQ(objects, store->loadWorldObjects());
    // By end: a at 4000, b at 3500, then the two rows of the added session at 2600 each. They tie
    // in end and in id, so only their row order tells them apart.
    EXPECT_EQ(idsOf(sessions), (std::vector<UUID>{a.id, b.id, added.id, added.id}));

    // Rows read back as they were listed (the twin pair too, in place) change nothing; a row
    // changed in place does.
    EXPECT_FALSE(store->refreshSessions(sessions, {b.id, added.id}));
    EXPECT_FALSE(store->refreshWorldObjects(objects, {tree.id}));
    EXPECT_EQ(sessions, store->loadSessions());
    auto renamed = b;
    renamed.focusIntention = "Renamed";
    store->upsertSession(renamed);
    store->save();
    EXPECT_TRUE(store->refreshSessions(sessions, {b.id}));
    EXPECT_EQ(sessions, store->loadSessions());

    // A failed read leaves what a failed load gives.
    store->readValidator = [] { throw StoreError("damaged"); };
    // True because the list goes from filled to empty. The same call at the end of the test
    // returns false, as by then there is nothing left to take away.
    EXPECT_TRUE(store->refreshSessions(sessions, {a.id}));
    EXPECT_TRUE(store->refreshWorldObjects(objects, {tree.id}));
    EXPECT_TRUE(sessions.empty());
    EXPECT_TRUE(objects.empty());
    EXPECT_FALSE(store->refreshSessions(sessions, {a.id}));
}

TEST(StoreReads, AFailedReadGivesEachLoadsFallbackAndBlocksSaves) {
    StoreFixture f;
    auto store = f.open();
    // What is stored here differs from the fallbacks, so a load that still returned stored data
    // could not be mistaken for one that fell back.
    store->upsertSession(completedFocus(1, Date(0)));
    store->upsertTimerPreset(preset(2, "Morning"));
    store->savePomodoroSettings([] {
        PomodoroSettings s;
        s.focusMinutes = 50;
        return s;
    }());
    store->completeOnboarding(true);
    WallpaperSettings wallpaper;
    wallpaper.reduceMotion = true;
    store->saveWallpaperSettings(wallpaper);
    store->readValidator = [] { throw StoreError("damaged"); };

    EXPECT_TRUE(store->loadSessions().empty());
    EXPECT_TRUE(store->loadWorldObjects().empty());
    EXPECT_EQ(store->loadPomodoroSettings(), PomodoroSettings{});
    EXPECT_EQ(store->loadWallpaperSettings(), WallpaperSettings{});
    // A failed read gives no projects at all. The defaults are rows put in when a store is seeded,
    // not a fallback of this load.
    EXPECT_TRUE(store->loadProjects(true).empty());
    EXPECT_EQ(store->loadAppPreferences(), AppPreferences{});
    EXPECT_FALSE(store->loadOnboardingState());
    EXPECT_TRUE(store->loadTimerPresets().empty());
    EXPECT_FALSE(store->loadActiveTimerPresetRun());
    EXPECT_EQ(store->loadTaskIntegrationState(), TaskIntegrationState{});
    EXPECT_TRUE(store->loadSessionTasks().empty());
    // Eleven loads, one event each: a failure is reported again for each load and not just the
    // first time.
    EXPECT_EQ(f.count(DiagnosticEvent::storeReadFailed), 11);

    store->readValidator = nullptr;
    EXPECT_EQ(store->loadSessions().size(), 1u);
    // Reading works again, but the block on saving outlasts the failure. Some data may have been
    // replaced by defaults in the meantime, and a save could write those over the real rows.
    EXPECT_THROW(store->completeOnboarding(false), WorldStoreReadError);
    EXPECT_TRUE(store->loadOnboardingState());
}

TEST(StoreReads, TheDisplaySetupFlagLivesInUserDefaultsOrInMemory) {
    {
        StoreFixture f;
        platform::UserDefaults defaults;
        WorldStoreEnvironment environment;
        // The store gets a pointer, so the defaults have to outlive it. They are declared before
        // it and are therefore destroyed after it.
        environment.setupDefaults = &defaults;
        auto store = f.open(std::move(environment));
        EXPECT_FALSE(store->isDisplaySetupCompleted());
        store->markDisplaySetupCompleted();
        EXPECT_EQ(defaults.boolValue("orvane.displaySetupCompleted.v1"), true);
        EXPECT_TRUE(store->isDisplaySetupCompleted());
    }
    {
        StoreFixture f;
        auto store = f.open();
        store->markDisplaySetupCompleted();
        EXPECT_TRUE(store->isDisplaySetupCompleted());
        // A second store on the same folder does not see the flag. With no defaults given, it is
        // neither written to the file nor shared between stores.
        EXPECT_FALSE(f.open()->isDisplaySetupCompleted()); // memory only, per store object
    }
}

} // namespace store_reads_test

/*
 * Drives the store's write calls and checks what reaches the database file, what the calls return
 * and what a failure leaves behind. Each case opens a store through a fresh StoreFixture, then
 * compares typed loads, raw row counts, and the main context's commit count and pending changes.
 * Some calls, such as upsertSession and deleteAllSessions, only stage changes until save(), while
 * others, such as recordCompletedSession and saveTimerPreset, commit by themselves. Failures are
 * produced by validators that throw; a failed read keeps blocking later writes even after its
 * validator is cleared.
 */
#include "StoreFixture.h"
#include "StoreRecords.h"

#include "model/projects/FocusProject.h"
#include "model/settings/AppPreferences.h"
#include "model/settings/PomodoroSettings.h"
#include "model/settings/WallpaperSettings.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/TaskIntegrationState.h"
#include "model/world/FocusStats.h"
#include "model/world/WorldState.h"
#include "persistence/WorldStoreReadError.h"
#include "persistence/schema/CurrentSchema.h"
#include "persistence/store/StoreError.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace store_writes_test {

using namespace orvane;
using namespace orvane::testing;

namespace {

// Counts through the fixture's own database handle, not the store's context, so staged changes do
// not show until they are saved. Several tests depend on this to tell staged from stored.
std::int64_t rows(StoreFixture& f, const char* table) {
    auto db = f.database();
    return rowCount(db, table);
}

} // namespace

// The session id decides whether a completion is new. A repeat updates the session's figures but
// must not plant a second tree, or replaying a completion would grow the forest without any focus
// time behind it.
TEST(StoreWrites, ACompletedSessionIsStoredWithItsObjectAndPlantsOnlyOnce) {
    StoreFixture f;
    auto store = f.open();
    auto earlier = completedFocus(1, Date(0), 600);
    auto earlierTree = plantedTree(11, earlier, Date(600));
    store->recordCompletedSession(earlier, earlierTree);

    auto session = completedFocus(2, Date(1000), 1500);
    auto tree = plantedTree(12, session, Date(2500));
    WorldState world = store->recordCompletedSession(session, tree);
    EXPECT_EQ(world.objects, (std::vector<WorldObject>{earlierTree, tree}));
    // 600 + 1500: the returned world covers the whole history, not just the session recorded by
    // this call.
    EXPECT_DOUBLE_EQ(world.totalFocusSeconds, 2100);
    auto stored = store->fetchRows<PersistentFocusSession>("id", session.id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].generatedObjectId, tree.id);

    // Completing the same session again (say after a restore) keeps the object it planted.
    auto again = session;
    // The repeat brings a shorter length and a different tree, 13. The length is taken over, so
    // the total becomes 600 + 1400 = 2000, while tree 13 is dropped and the session still points
    // at tree 12.
    again.actualDurationSeconds = 1400;
    world = store->recordCompletedSession(again, plantedTree(13, session, Date(2600)));
    EXPECT_EQ(world.objects, (std::vector<WorldObject>{earlierTree, tree}));
    EXPECT_DOUBLE_EQ(world.totalFocusSeconds, 2000);
    stored = store->fetchRows<PersistentFocusSession>("id", session.id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].generatedObjectId, tree.id);
    // The raw count rules out a row for tree 13 that the typed loads might merely have filtered
    // out.
    EXPECT_EQ(rows(f, "PersistentWorldObject"), 2);
}

// Finishing a round touches four records: the finished session, its tree, the advanced run and the
// next session. They have to land in one commit, because a run pointing at a session that was not
// stored could not be resumed.
TEST(StoreWrites, APresetRoundIsStoredWhole) {
    auto session = completedFocus(1, Date(0));
    auto tree = plantedTree(11, session, Date(1500));
    // The break that follows the round. Its id is also handed to presetRun below, which ties the
    // advanced run to this session.
    auto next = runningFocus(2, Date(1500), 300);
    next.kind = SessionKind::shortBreak;
    auto run = presetRun(20, Date(0), next.id);
    run.phase = TimerPresetRunPhase::break_;

    {
        StoreFixture f;
        auto store = f.open();
        // Stores an earlier state of the same run, id 20, still tied to the finished session, so
        // the call has to replace an existing run and not merely insert one.
        store->replaceActiveTimerPresetRun(presetRun(20, Date(0), session.id));
        store->save();
        // Taken after the setup save, so the difference of 1 below belongs to the round alone.
        int commits = store->mainContext().commitCount();
        auto world = store->recordCompletedPresetSession(session, tree, run, next);
        EXPECT_EQ(store->mainContext().commitCount(), commits + 1);
        EXPECT_EQ(world.objects, std::vector<WorldObject>{tree});
        EXPECT_EQ(store->loadActiveTimerPresetRun(), run);
        EXPECT_EQ(store->loadActiveSession(next.id, true, Date(1600)), next);
        EXPECT_EQ(store->fetchRows<PersistentFocusSession>("id", session.id).at(0).generatedObjectId, tree.id);
    }
    // A failing save leaves none of the four stored, and nothing staged.
    {
        StoreFixture f;
        auto store = f.open();
        store->writeValidator = [] { throw StoreError("disk full"); };
        EXPECT_THROW(store->recordCompletedPresetSession(session, tree, run, next), StoreError);
        EXPECT_FALSE(store->mainContext().hasChanges());
        store->writeValidator = nullptr;
        EXPECT_TRUE(store->loadSessions().empty());
        EXPECT_TRUE(store->loadWorldObjects().empty());
        EXPECT_FALSE(store->loadActiveTimerPresetRun());
    }
    // So does a run that cannot be written, though the session and object were staged before it.
    {
        StoreFixture f;
        auto store = f.open();
        auto unwritable = run;
        // JSON has no way to write infinity, so encoding the run throws before any commit is
        // attempted. This reaches the cleanup by another path than the write validator above,
        // which fails at the save.
        unwritable.startedAt = Date(std::numeric_limits<double>::infinity());
        EXPECT_THROW(store->recordCompletedPresetSession(session, tree, unwritable, next), platform::json::EncodingError);
        EXPECT_FALSE(store->mainContext().hasChanges());
        EXPECT_EQ(rows(f, "PersistentFocusSession"), 0);
    }
}

// A staging call that throws discards everything pending in the context, including the session
// staged by the separate call before it. A caller that catches the error must therefore repeat the
// whole action, not only the step that failed.
TEST(StoreWrites, AFailedBuildingBlockDropsWhatTheActionStagedBeforeIt) {
    StoreFixture f;
    auto store = f.open();
    store->upsertSession(runningFocus(1, Date(0)));
    auto unwritable = presetRun(2, Date(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_THROW(store->replaceActiveTimerPresetRun(unwritable), platform::json::EncodingError);
    EXPECT_FALSE(store->mainContext().hasChanges());
    store->savePomodoroSettings(PomodoroSettings{}); // an unrelated later save carries no half action
    EXPECT_EQ(rows(f, "PersistentFocusSession"), 0);
}

// Settings, preferences and onboarding state each live in a single row. Saving again must replace
// that row, so the same values are saved twice and the rows counted.
TEST(StoreWrites, SingleRowRecordsAreReplacedWhole) {
    StoreFixture f;
    auto store = f.open();
    PomodoroSettings settings;
    settings.focusMinutes = 500;
    settings.chimeIntervalMinutes = 7;
    store->savePomodoroSettings(settings);
    store->savePomodoroSettings(settings);
    EXPECT_EQ(rows(f, "PersistentPomodoroSettings"), 1);
    EXPECT_EQ(store->loadPomodoroSettings(), settings.sanitized());
    // Reads the raw column to show that clamping happens on writing: 500 minutes is already 180 in
    // the row, not just in the loaded value.
    EXPECT_EQ(store->fetchRows<PersistentPomodoroSettings>().at(0).focusMinutes, 180);

    AppPreferences preferences;
    preferences.focusIntentionDraft = "Write";
    store->saveAppPreferences(preferences);
    EXPECT_EQ(rows(f, "PersistentAppPreferences"), 1);
    EXPECT_EQ(store->loadAppPreferences(), preferences);

    // Pins the fixture's clock so that the time stamped by completeOnboarding can be compared
    // exactly.
    f.clock.setNow(Date(1234));
    store->completeOnboarding(true);
    store->completeOnboarding(true);
    auto onboarding = store->fetchRows<PersistentOnboardingState>();
    ASSERT_EQ(onboarding.size(), 1u);
    EXPECT_TRUE(onboarding[0].hasCompletedOnboarding);
    EXPECT_EQ(onboarding[0].updatedAt, Date(1234));

    // Settings and preferences change together or not at all.
    PomodoroSettings other;
    other.focusMinutes = 40;
    AppPreferences otherPreferences;
    otherPreferences.activeWorldID = "elsewhere";
    store->writeValidator = [] { throw StoreError("disk full"); };
    EXPECT_THROW(store->saveSettingsAndPreferences(other, otherPreferences), StoreError);
    store->writeValidator = nullptr;
    EXPECT_EQ(store->loadPomodoroSettings(), settings.sanitized());
    EXPECT_EQ(store->loadAppPreferences(), preferences);
    store->saveSettingsAndPreferences(other, otherPreferences);
    // Compared without sanitized(), since 40 minutes is within range and comes back unchanged.
    EXPECT_EQ(store->loadPomodoroSettings(), other);
    EXPECT_EQ(store->loadAppPreferences(), otherPreferences);
    EXPECT_EQ(rows(f, "PersistentPomodoroSettings"), 1);
    EXPECT_EQ(rows(f, "PersistentAppPreferences"), 1);
}

// Names are trimmed before they are stored, and compared with case and accents folded. The
// comparison skips the preset being saved, or no preset could be saved again under its own name.
TEST(StoreWrites, PresetNamesMustBeFilledAndUniqueIgnoringCaseAndAccents) {
    StoreFixture f;
    auto store = f.open();
    store->saveTimerPreset(preset(1, "  Café Sprint  "));
    EXPECT_EQ(store->loadTimerPresets().at(0).name, "Café Sprint");

    // An empty error means that the save must succeed; otherwise it holds the code the exception
    // must carry.
    struct Case {
        const char* name;
        int id;
        std::optional<TimerPresetValidationError::Code> error;
    };
    // The cases share one store and run in order. Id 2 is rejected three times, then id 1 is
    // renamed in place, and the last name is accepted because its extra letter survives folding.
    // That leaves presets 1 and 2, hence the final count of 2.
    const Case cases[] = {
        {"   ", 2, TimerPresetValidationError::emptyName},
        {"cafe sprint", 2, TimerPresetValidationError::duplicateName},
        {"CAFÉ SPRINT", 2, TimerPresetValidationError::duplicateName},
        {"café sprint", 1, std::nullopt}, // its own name, in another case
        {"Cafe Sprints", 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int before = store->mainContext().commitCount();
        // One call serves both outcomes: the lines after it run only if nothing was thrown. An
        // accepted preset costs exactly one commit, a rejected one costs none and leaves nothing
        // staged for a later save to pick up.
        try {
            store->saveTimerPreset(preset(c.id, c.name));
            EXPECT_FALSE(c.error);
            EXPECT_EQ(store->mainContext().commitCount(), before + 1);
        } catch (const TimerPresetValidationError& error) {
            ASSERT_TRUE(c.error);
            EXPECT_EQ(error.code(), *c.error);
            EXPECT_EQ(store->mainContext().commitCount(), before);
            EXPECT_FALSE(store->mainContext().hasChanges());
        }
    }
    EXPECT_EQ(store->loadTimerPresets().size(), 2u);
}

// Positions come from the list, and a repeated id keeps its first one. With {3, 1, 3}, preset 3
// gets 0 and preset 1 gets 1; if the last mention counted, preset 3 would end at 2. Presets 2 and
// 4 are not listed and keep 12 and 14.
TEST(StoreWrites, ReorderingRenumbersOnlyTheListedPresets) {
    StoreFixture f;
    auto store = f.open();
    for (int n : {1, 2, 3, 4}) store->upsertTimerPreset(preset(n, "P" + std::to_string(n), 10 + n));
    store->save();
    store->reorderTimerPresets({numberedID(3), numberedID(1), numberedID(3)});
    // Keyed by id, so the comparison does not depend on the order in which rows are fetched.
    std::map<UUID, std::int64_t> order;
    for (const auto& row : store->fetchRows<PersistentTimerPreset>()) order[row.id] = row.sortOrder;
    EXPECT_EQ(order, (std::map<UUID, std::int64_t>{
                         {numberedID(1), 1}, {numberedID(2), 12}, {numberedID(3), 0}, {numberedID(4), 14}}));
}

TEST(StoreWrites, DeletingOrArchivingAnUnknownIDIsNoError) {
    StoreFixture f;
    auto store = f.open();
    int checks = 0;
    // The validator lets every write pass and only counts, which makes a save visible even when it
    // changes no row. The count is reset before each part because the setup save is counted too.
    store->writeValidator = [&] { ++checks; };
    store->upsertTimerPreset(preset(1, "Keep"));
    store->save();

    checks = 0;
    store->deleteTimerPreset(numberedID(99)); // saves all the same
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(store->loadTimerPresets().size(), 1u);
    store->deleteTimerPreset(numberedID(1));
    EXPECT_TRUE(store->loadTimerPresets().empty());

    checks = 0;
    store->archiveProject(numberedID(99), Date(5)); // saves nothing
    EXPECT_EQ(checks, 0);
    // A newly opened store already holds the default projects. Archiving one stamps its row and
    // keeps it: loadProjects(true) still returns it, while loadProjects(false) leaves it out and
    // returns the other 3.
    const auto& work = FocusProject::defaultProjects().front();
    store->archiveProject(work.id, Date(5));
    EXPECT_EQ(checks, 1);
    auto all = store->loadProjects(true);
    auto found = std::find_if(all.begin(), all.end(), [&](const FocusProject& p) { return p.id == work.id; });
    ASSERT_NE(found, all.end());
    EXPECT_EQ(found->archivedAt, Date(5));
    EXPECT_EQ(store->loadProjects(false).size(), 3u);
}

// Only focus sessions can carry a task, and the first link wins. Later calls for the same session
// leave it alone, so the history keeps the task that was linked first.
TEST(StoreWrites, ASessionKeepsTheFirstTaskLinkedToIt) {
    StoreFixture f;
    auto store = f.open();
    int reads = 0;
    store->readValidator = [&] { ++reads; };
    auto focus = completedFocus(1, Date(0));
    auto rest = completedFocus(2, Date(0));
    rest.kind = SessionKind::longBreak;

    store->saveSessionTask(task("a"), rest);
    store->saveSessionTask(std::nullopt, focus);
    // Zero reads means that both calls returned before even looking for an existing link: the
    // first because the session is a break, the second because there is no task.
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(store->mainContext().hasChanges());

    // No save separates these two calls, so the link to "a" already has to count while it is only
    // staged; otherwise "b" would replace it or add a second row.
    store->saveSessionTask(task("a"), focus);
    store->saveSessionTask(task("b"), focus);
    store->save();
    EXPECT_EQ(store->loadSessionTasks(), (std::map<UUID, ExternalTaskReference>{{focus.id, task("a")}}));
    EXPECT_EQ(rows(f, "PersistentSessionTask"), 1);
}

TEST(StoreWrites, UpsertsCollapseDuplicateRowsAndDeletesEmptyTheirEntity) {
    StoreFixture f;
    auto store = f.open();
    auto session = runningFocus(1, Date(0));
    // Inserted straight into the context, because going through upsertSession would never produce
    // two rows with one id. The later upsert has to leave a single row holding the new values.
    store->mainContext().insert(PersistentFocusSession(session));
    store->mainContext().insert(PersistentFocusSession(session));
    store->upsertSession(completedFocus(2, Date(0)));
    store->save();
    session.status = SessionStatus::paused;
    session.lastStartedAt = std::nullopt;
    store->upsertSession(session);
    store->save();
    auto stored = store->fetchRows<PersistentFocusSession>("id", session.id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].focusSession(), session);

    // The progress reset: sessions, objects and task links in one save.
    store->recordCompletedSession(completedFocus(3, Date(0)), plantedTree(13, completedFocus(3, Date(0)), Date(0)));
    store->saveSessionTask(task("a"), completedFocus(3, Date(0)));
    store->save();
    // Sessions 1, 2 and 3 are in the file by now. The deletes share one save so that the three
    // tables are emptied together, and the count of 3 in between shows that none of them commits
    // on its own.
    store->deleteAllSessions();
    store->deleteAllWorldObjects();
    store->deleteAllSessionTasks();
    EXPECT_EQ(rows(f, "PersistentFocusSession"), 3); // staged only
    store->save();
    EXPECT_EQ(rows(f, "PersistentFocusSession"), 0);
    EXPECT_EQ(rows(f, "PersistentWorldObject"), 0);
    EXPECT_EQ(rows(f, "PersistentSessionTask"), 0);
}

// The failed load does not throw to its caller; the store remembers it instead. Clearing the
// validator does not lift the block, and it covers the whole store: a failed session read also
// stops the task integration from being saved. Each refused write drops its staged changes and
// reports one diagnostic event, which gives the count of 2.
TEST(StoreWrites, AfterAFailedReadACompleteWriteStopsAtItsSave) {
    StoreFixture f;
    auto store = f.open();
    store->readValidator = [] { throw StoreError("damaged"); };
    store->loadSessions();
    store->readValidator = nullptr;

    auto session = completedFocus(1, Date(0));
    EXPECT_THROW(store->recordCompletedSession(session, plantedTree(11, session, Date(0))), WorldStoreReadError);
    TaskIntegrationState state;
    state.isConnected = true;
    EXPECT_THROW(store->saveTaskIntegrationState(state), WorldStoreReadError);
    EXPECT_FALSE(store->mainContext().hasChanges());
    EXPECT_EQ(f.count(DiagnosticEvent::storeWriteFailed), 2);
    EXPECT_EQ(rows(f, "PersistentFocusSession"), 0);
    EXPECT_EQ(rows(f, "PersistentTaskIntegration"), 0);
}

TEST(StoreWrites, TheReturnedFocusTotalIsTheHistorysOwnSumBitForBit) {
    StoreFixture f;
    auto store = f.open();
    // Rows as a damaged or older store may hold them. The order of the history decides the last
    // bits of the sum; a length beyond a day counts as a day.
    struct Row {
        int id;
        double endedAt;
        const char* kind;
        const char* status;
        std::optional<double> actual;
    };
    // Sorted by end time, newest first, the history runs 9, 2, 5, 4, 7, 6, 1, 3, 8. Breaks,
    // cancelled sessions, missing lengths and negative ones add nothing, so 9, 2, 1, 3 and 8 make
    // up the sum, with the 1e16 of row 2 cut to 86400.
    const Row stored[] = {
        {1, 500, "focus", "completed", 1.0},
        {3, 500, "focus", "completed", 1.0},         // same end as 1: by id
        {4, 700, "shortBreak", "completed", 77.0},   // breaks count nothing
        {5, 800, "focus", "Completed", 55.0},        // not a status: cancelled
        {6, 600, "focus", "completed", std::nullopt},
        {7, 650, "focus", "completed", -40.0},       // counts as nothing
        {8, 400, "focus", "completed", 0.1},
        {2, 900, "nap", "completed", 1e16}, // an unknown kind reads as focus; stored last, newest but one
    };
    auto db = f.database();
    // Raw SQL is needed because the model's enums cannot express a kind such as "nap" or a status
    // such as "Completed".
    SQLite::Statement insert(db, "INSERT INTO PersistentFocusSession (id, startedAt, endedAt, kindRawValue, "
                                 "plannedDurationSeconds, actualDurationSeconds, statusRawValue) VALUES (?, 0, ?, ?, 60, ?, ?)");
    for (const auto& r : stored) {
        insert.reset();
        insert.bind(1, numberedID(r.id).string());
        insert.bind(2, r.endedAt);
        insert.bind(3, r.kind);
        // Bindings survive reset(), so a missing length must be bound to NULL explicitly.
        // Otherwise row 6 would inherit the 55.0 bound for row 5.
        if (r.actual) insert.bind(4, *r.actual);
        else insert.bind(4);
        insert.bind(5, r.status);
        insert.exec();
    }

    auto session = completedFocus(9, Date(1000), 0.3);
    auto world = store->recordCompletedSession(session, plantedTree(19, session, Date(1000.3)));
    double reference = FocusStats::rebuild(store->loadSessions(), world.objects, platform::Calendar::current()).totalFocusSeconds;
    // EXPECT_EQ and not EXPECT_DOUBLE_EQ, which would accept a few units of difference in the last
    // place and so hide a different order of addition.
    EXPECT_EQ(world.totalFocusSeconds, reference);
    EXPECT_EQ(reference, ((((0.3 + 86400.0) + 1.0) + 1.0) + 0.1));
}

// Two lengths of 1e308 add up to more than a double can hold and would give infinity. Each length
// therefore has to be limited to a day before it is added, not the total afterwards: 86400 + 86400
// + 1500 = 174300.
TEST(StoreWrites, StoredLengthsNearTheLimitOfANumberGiveAFiniteTotal) {
    StoreFixture f;
    auto store = f.open();
    {
        auto db = f.database();
        for (int id : {1, 2})
            db.exec("INSERT INTO PersistentFocusSession (id, startedAt, endedAt, kindRawValue, plannedDurationSeconds, "
                    "actualDurationSeconds, statusRawValue) VALUES ('" + numberedID(id).string() +
                    "', 0, 100, 'focus', 60, 1e308, 'completed')");
    }
    auto session = completedFocus(9, Date(1000), 1500);
    auto world = store->recordCompletedSession(session, plantedTree(19, session, Date(2500)));
    EXPECT_EQ(world.totalFocusSeconds, 2 * 86400.0 + 1500);
}

// Two of the settings, the Halloween decorations and the hidden wallpaper, are kept outside the
// database row, in user defaults or in memory. They cannot take part in the row's commit, so they
// may change only once it has succeeded. Both places must behave alike, hence the loop.
TEST(StoreWrites, WallpaperFlagsChangeOutsideTheStoreOnlyAfterASuccessfulSave) {
    for (bool inUserDefaults : {true, false}) {
        SCOPED_TRACE(inUserDefaults ? "user defaults" : "in memory");
        StoreFixture f;
        // Declared before the store that receives its address, so it is destroyed after the store.
        platform::UserDefaults defaults;
        WorldStoreEnvironment environment;
        if (inUserDefaults) environment.setupDefaults = &defaults;
        auto store = f.open(std::move(environment));

        WallpaperSettings settings;
        settings.reduceMotion = true;
        settings.displayMode = WallpaperDisplayMode::allScreens;
        settings.halloweenDecorationsEnabled = true;
        settings.isWallpaperHidden = true;
        store->saveWallpaperSettings(settings);
        store->saveWallpaperSettings(settings);
        EXPECT_EQ(rows(f, "PersistentWallpaperSettings"), 1);
        EXPECT_EQ(store->loadWallpaperSettings(), settings);
        if (inUserDefaults) {
            EXPECT_EQ(defaults.boolValue("orvane.halloweenDecorationsEnabled.v1"), true);
            EXPECT_EQ(defaults.boolValue("orvane.wallpaperHidden.v1"), true);
        }

        // A failed save changes neither the row nor the flags.
        auto other = settings;
        // Changes one value held in the row and both outside flags, so that a leak from the failed
        // save into either place would show.
        other.reduceMotion = false;
        other.halloweenDecorationsEnabled = false;
        other.isWallpaperHidden = false;
        store->writeValidator = [] { throw StoreError("disk full"); };
        EXPECT_THROW(store->saveWallpaperSettings(other), StoreError);
        store->writeValidator = nullptr;
        EXPECT_EQ(store->loadWallpaperSettings(), settings);

        // Nor does one blocked after a failed read; the flags still come through the failed load.
        store->readValidator = [] { throw StoreError("damaged"); };
        // With the read failing, reduceMotion falls back to false although true is stored, while
        // the two flags keep their saved values because they do not come from the row.
        auto fallback = store->loadWallpaperSettings();
        EXPECT_EQ(fallback.reduceMotion, false);
        EXPECT_TRUE(fallback.halloweenDecorationsEnabled);
        EXPECT_TRUE(fallback.isWallpaperHidden);
        store->readValidator = nullptr;
        // The validator is already cleared here; the error comes from the failed load before it.
        // The flags must stay untouched on this path as well, which the last load confirms
        // together with the row.
        EXPECT_THROW(store->saveWallpaperSettings(other), WorldStoreReadError);
        EXPECT_EQ(store->loadWallpaperSettings(), settings);
    }
}

} // namespace store_writes_test

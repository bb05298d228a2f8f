/*
 * Checks how model values turn into stored rows and back, for projects, preferences, presets,
 * active runs and task records. A typical case builds a row from a model value, looks at or
 * damages its raw columns, then converts it back and compares. The record types differ in where
 * they repair values: projects on reading, reminder settings in both directions, presets and runs
 * not at all. Where the storage engine itself matters, the row also goes through a store opened by
 * StoreFixture.
 */
#include "StoreFixture.h"

#include "model/presets/ActiveTimerPresetRun.h"
#include "model/presets/TimerPreset.h"
#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/settings/AppPreferences.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/TaskIntegrationState.h"
#include "persistence/schema/CurrentSchema.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

namespace stored_records_test {

using namespace orvane;
using orvane::testing::StoreFixture;
using platform::json::parse;

namespace {

// A project that survives the round trip unchanged: its minutes are in range and it has no folder
// link. Cases start from it, so a difference in the result comes from the one thing they alter.
FocusProject project() {
    FocusProject p;
    p.id = UUID::fromString("5D8F2C6A-0B1E-4E3A-9C7D-000000000001");
    p.name = "Thesis";
    p.colorHex = "#112233";
    p.preferredObjectFamily = "birch";
    p.iconName = "book.closed";
    p.projectDescription = "Chapter three";
    p.preferredFocusMinutes = 50;
    p.createdAt = Date(500);
    return p;
}

TimerPresetLaunchDraft draft() {
    TimerPresetLaunchDraft d;
    d.presetID = UUID::fromString("5D8F2C6A-0B1E-4E3A-9C7D-000000000002");
    d.worldID = "tannewyk";
    d.focusMinutes = 45;
    return d;
}

// Leaves the current session id and the focus intention unset, which the check of the encoded run
// relies on. The start time is a parameter so that a value that cannot be encoded can be passed
// in.
ActiveTimerPresetRun run(Date startedAt) {
    ActiveTimerPresetRun r;
    r.id = UUID::fromString("5D8F2C6A-0B1E-4E3A-9C7D-000000000003");
    r.sourcePresetID = UUID::fromString("5D8F2C6A-0B1E-4E3A-9C7D-000000000002");
    r.presetName = "Morning";
    r.focusMinutes = 25;
    r.breakMinutes = 5;
    r.roundCount = 4;
    r.projectID = UUID::fromString("11111111-1111-1111-1111-111111111111");
    r.startedAt = startedAt;
    r.currentRound = 2;
    r.phase = TimerPresetRunPhase::break_;
    return r;
}

} // namespace

TEST(StoredProjects, ReadingClampsMinutesAndFollowsAFolderOnlyWhenOneIsLinked) {
    // The function saved alters the project before its row is made; read then alters a copy of
    // that same project into what reading must return. An empty read therefore means that the
    // value comes back as it was saved.
    struct Case {
        const char* what;
        std::function<void(FocusProject&)> saved;
        std::function<void(FocusProject&)> read;
    };
    ProjectFolderLink link{"bookmark", "/home/me/Thesis"};
    // Minutes are limited to 1 through 180, so 0 reads as 1 and 500 as 180, while a missing value
    // stays missing. Linked-folder naming holds only with a folder to take the name from and
    // otherwise falls back to custom.
    std::vector<Case> cases{
        {"0 minutes", [](auto& p) { p.preferredFocusMinutes = 0; }, [](auto& p) { p.preferredFocusMinutes = 1; }},
        {"500 minutes", [](auto& p) { p.preferredFocusMinutes = 500; }, [](auto& p) { p.preferredFocusMinutes = 180; }},
        {"no minutes", [](auto& p) { p.preferredFocusMinutes.reset(); }, [](auto&) {}},
        {"linked mode without a folder", [](auto& p) { p.nameMode = ProjectNameMode::linkedFolder; },
         [](auto& p) { p.nameMode = ProjectNameMode::custom; }},
        {"linked mode with a folder",
         [&](auto& p) {
             p.nameMode = ProjectNameMode::linkedFolder;
             p.folderLink = link;
         },
         [](auto&) {}},
        {"an empty bookmark is still a bookmark", [](auto& p) { p.folderLink = ProjectFolderLink{"", "/tmp"}; },
         [](auto&) {}},
    };
    for (const auto& c : cases) {
        FocusProject saved = project();
        c.saved(saved);
        FocusProject expected = saved;
        c.read(expected);
        PersistentFocusProject row(saved);
        EXPECT_EQ(row.assignedZoneId, "forest-left");
        EXPECT_EQ(row.preferredFocusMinutes, saved.preferredFocusMinutes) << c.what; // kept as given
        EXPECT_EQ(row.focusProject(), expected) << c.what;
    }

    // Half a link is no link, and the row's zone is never read.
    PersistentFocusProject half(project());
    // A link needs both bookmark and path. With only the bookmark there is no link, so the
    // linkedFolder mode falls back to custom as well, and the result equals the plain project.
    half.folderBookmarkData = "bookmark";
    half.nameModeRawValue = "linkedFolder";
    half.assignedZoneId = "forest-right";
    EXPECT_EQ(half.focusProject(), project());
    // The other half: a path without a bookmark is dropped in the same way.
    half.folderBookmarkData.reset();
    half.folderLastKnownPath = "/home/me";
    EXPECT_EQ(half.focusProject(), project());

    // Through the file: the empty bookmark stays an empty bookmark, not a missing one.
    StoreFixture f;
    auto store = f.open();
    FocusProject linked = project();
    linked.folderLink = ProjectFolderLink{"", "/tmp"};
    // A newly opened store already holds default projects; they are removed so that the first
    // fetched row is the one inserted here.
    store->mainContext().removeAll<PersistentFocusProject>();
    store->mainContext().insert(PersistentFocusProject(linked));
    store->save();
    EXPECT_EQ(store->fetchRows<PersistentFocusProject>().at(0).focusProject(), linked);
}

TEST(StoredPreferences, PayloadsAreNormalisedAndFallBackWhenUnreadable) {
    AppPreferences preferences;
    // Out-of-range values are repaired as the row is built: hour 25 becomes 23 and minute -5
    // becomes 0. The weekdays 0 and 8 are dropped, not moved to the nearest valid day, which
    // leaves only 1.
    preferences.focusReminderSettings = FocusReminderSettings{true, 25, -5, {0, 1, 8}};
    preferences.pendingBreakKind = SessionKind::shortBreak;
    PersistentAppPreferences row(preferences);
    auto stored = parse(row.focusReminderSettingsData.value());
    EXPECT_EQ(stored["hour"], 23);
    EXPECT_EQ(stored["minute"], 0);
    EXPECT_EQ(stored["weekdays"], parse("[1]"));
    // A missing draft is written as the JSON text null, not as an empty column. Reading takes
    // either form as no draft, as the "draft missing" case below shows.
    EXPECT_EQ(row.timerPresetLaunchDraftData, "null");
    EXPECT_EQ(row.pendingBreakKindRawValue, "shortBreak");

    auto read = row.appPreferences();
    EXPECT_EQ(read.focusReminderSettings, (FocusReminderSettings{true, 23, 0, {1}}));
    EXPECT_FALSE(read.timerPresetLaunchDraft);
    EXPECT_EQ(read.pendingBreakKind, SessionKind::shortBreak);

    // A payload written with the same values elsewhere reads back the same way.
    row.focusReminderSettingsData = R"({"isEnabled":true,"hour":25,"minute":-5,"weekdays":[0,1,8]})";
    // Set directly, so it bypasses the repair done by the constructor. Reading has to repair it
    // again, because a payload in the file need not have come through that constructor.
    EXPECT_EQ(row.appPreferences().focusReminderSettings, (FocusReminderSettings{true, 23, 0, {1}}));

    // The function stored damages a row made from default preferences, and expected changes
    // default preferences into the result. An empty expected means that the damaged column falls
    // back to its default without an error.
    struct Case {
        const char* what;
        std::function<void(PersistentAppPreferences&)> stored;
        std::function<void(AppPreferences&)> expected;
    };
    // Text that is not JSON, JSON of the wrong shape and a missing column all end the same way. A
    // world id is trimmed first and falls back only if nothing remains. Break kinds are matched by
    // exact case, so "ShortBreak" counts as unknown.
    std::vector<Case> cases{
        {"reminder not JSON", [](auto& r) { r.focusReminderSettingsData = "{hour"; }, [](auto&) {}},
        {"reminder missing", [](auto& r) { r.focusReminderSettingsData.reset(); }, [](auto&) {}},
        {"draft not a draft", [](auto& r) { r.timerPresetLaunchDraftData = "[]"; }, [](auto&) {}},
        {"draft missing", [](auto& r) { r.timerPresetLaunchDraftData.reset(); }, [](auto&) {}},
        {"blank world", [](auto& r) { r.activeWorldID = "   "; }, [](auto&) {}},
        {"padded world", [](auto& r) { r.activeWorldID = " \nforest\n "; }, [](auto& p) { p.activeWorldID = "forest"; }},
        {"no world", [](auto& r) { r.activeWorldID.reset(); }, [](auto&) {}},
        {"unknown break", [](auto& r) { r.pendingBreakKindRawValue = "ShortBreak"; }, [](auto&) {}},
        {"no draft text", [](auto& r) { r.focusIntentionDraft.reset(); }, [](auto&) {}},
    };
    for (const auto& c : cases) {
        PersistentAppPreferences r{AppPreferences{}};
        c.stored(r);
        AppPreferences expected;
        c.expected(expected);
        EXPECT_EQ(r.appPreferences(), expected) << c.what;
    }

    AppPreferences withDraft;
    withDraft.timerPresetLaunchDraft = draft();
    withDraft.selectedTimerPresetID = draft().presetID;
    withDraft.timerPresetSeedVersion = 3;
    withDraft.developmentOneMinuteSessionsEnabled = true;
    EXPECT_EQ(PersistentAppPreferences(withDraft).appPreferences(), withDraft);
}

TEST(StoredPreferences, ARowMadeWithoutValuesHoldsTheDeclaredDefaults) {
    StoreFixture f;
    auto store = f.open();
    // The table is emptied first, so the single row fetched is the one built purely from the
    // column defaults. A row inserted through the record type would carry the type's own values
    // and would not test them.
    f.database().exec("DELETE FROM PersistentAppPreferences; INSERT INTO PersistentAppPreferences DEFAULT VALUES;");
    auto rows = store->fetchRows<PersistentAppPreferences>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].timerPresetSeedVersion, 0);
    EXPECT_EQ(rows[0].forestProgressVersion, 0);
    EXPECT_FALSE(rows[0].developmentOneMinuteSessionsEnabled);
    auto read = rows[0].appPreferences();
    EXPECT_EQ(read.activeWorldID, "tannewyk");
    EXPECT_EQ(read.focusIntentionDraft, "");
}

// These records do no repairs of their own: the padded name, the 500 minutes and an update time
// before the creation time all come back as given. Rules for presets, such as trimming the name,
// are applied by the store's saveTimerPreset, and inserting straight into the context goes around
// it.
TEST(StoredPresetsAndRuns, KeepWhatTheyAreGiven) {
    StoreFixture f;
    auto store = f.open();
    TimerPreset preset;
    preset.id = UUID::fromString("5D8F2C6A-0B1E-4E3A-9C7D-000000000002");
    preset.name = " Morning routine that is far too long to show ";
    preset.focusMinutes = 500;
    preset.projectID = UUID::fromString("11111111-1111-1111-1111-111111111111");
    preset.createdAt = Date(100);
    preset.updatedAt = Date(50);
    TimerPreset withIntention = preset;
    withIntention.id = UUID::fromString("5D8F2C6A-0B1E-4E3A-9C7D-000000000004");
    withIntention.focusIntention = "Inbox zero";
    store->mainContext().insert(PersistentTimerPreset(preset));
    store->mainContext().insert(PersistentTimerPreset(withIntention));

    ActiveTimerPresetRun active = run(Date(700));
    PersistentActiveTimerPresetRun runRow(active);
    // Optional values that are not set are left out of the encoded run altogether, not written as
    // null.
    EXPECT_FALSE(parse(runRow.runData).contains("currentSessionID"));
    EXPECT_FALSE(parse(runRow.runData).contains("focusIntention"));
    store->mainContext().insert(runRow);
    store->save();

    // Reads through a second store opened on the same fixture, so the presets come from what was
    // saved and not from the first store's context.
    auto presets = f.open()->fetchRows<PersistentTimerPreset>();
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].timerPreset(), preset);
    EXPECT_FALSE(presets[0].focusIntention);
    EXPECT_EQ(presets[1].timerPreset(), withIntention);

    auto runs = store->fetchRows<PersistentActiveTimerPresetRun>();
    ASSERT_EQ(runs.size(), 1u);
    // The id and start time are held in columns of their own besides the encoded run, so both
    // copies are compared.
    EXPECT_EQ(runs[0].id, active.id);
    EXPECT_EQ(runs[0].startedAt, Date(700));
    EXPECT_EQ(runs[0].activeTimerPresetRun(), active);

    // A run has no sensible default to fall back to, so a truncated or empty payload throws,
    // unlike the preference payloads, which are replaced by defaults.
    runs[0].runData = "{\"id\":";
    EXPECT_THROW(runs[0].activeTimerPresetRun(), platform::json::DecodingError);
    runs[0].runData = "";
    EXPECT_THROW(runs[0].activeTimerPresetRun(), platform::json::DecodingError);

    // Encoding happens in the constructor, so a run that cannot be encoded never becomes a row
    // that could be inserted.
    ActiveTimerPresetRun unencodable = run(Date(std::numeric_limits<double>::infinity()));
    EXPECT_THROW(PersistentActiveTimerPresetRun{unencodable}, platform::json::EncodingError);
}

// The two dates lie 2592000 seconds apart, which is 30 days of 86400. Expiry is counted from the
// last refresh, so a row created 7 days after it still expires 30 days after the refresh, not 37.
TEST(StoredTaskRecords, RetentionFollowsTheLastRefresh) {
    const Date march1(794016000.0);  // 2026-03-01 00:00:00 UTC
    const Date march31(796608000.0); // 2026-03-31 00:00:00 UTC
    TaskIntegrationState refreshed;
    refreshed.isConnected = true;
    refreshed.refreshedAt = march1;
    PersistentTaskIntegration row(refreshed, march1 + 7 * 86400);
    EXPECT_EQ(row.id, "tasks");
    EXPECT_EQ(row.retentionExpiresAt, march31);
    EXPECT_EQ(row.createdAt, march1 + 7 * 86400);
    EXPECT_EQ(row.state(), refreshed);

    // Without a refresh, the 30 days run from the creation time instead: 1000 + 2592000.
    PersistentTaskIntegration never(TaskIntegrationState{}, Date(1000));
    EXPECT_EQ(never.createdAt, Date(1000));
    EXPECT_EQ(never.retentionExpiresAt, Date(1000 + 2592000));
    EXPECT_EQ(never.id, "tasks");

    FocusSession session;
    session.id = UUID::fromString("5D8F2C6A-0B1E-4E3A-9C7D-000000000005");
    session.startedAt = Date(4000);
    ExternalTaskReference task;
    task.taskID = "t1";
    task.listID = "l1";
    task.title = "Write";
    task.listTitle = "Work";
    // A task link takes its creation time from the start of the session, 4000 here, and has no
    // expiry, unlike the integration state.
    PersistentSessionTask link(session, task);
    EXPECT_EQ(link.sessionID, session.id);
    EXPECT_EQ(link.createdAt, Date(4000));
    EXPECT_FALSE(link.retentionExpiresAt);
    EXPECT_EQ(link.task(), task);

    StoreFixture f;
    auto store = f.open();
    store->mainContext().insert(row);
    store->mainContext().insert(link);
    store->save();
    auto links = store->mainContext().fetch<PersistentSessionTask>("sessionID", session.id);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].task(), task);
    EXPECT_FALSE(links[0].retentionExpiresAt);
    // Asking for an id that was never linked must give nothing, which shows that fetch really
    // filters by the column and does not just return the table's only row.
    EXPECT_TRUE(store->mainContext().fetch<PersistentSessionTask>("sessionID", UUID::fromString(
                                                                                    "5D8F2C6A-0B1E-4E3A-9C7D-000000000006"))
                    .empty());
    auto states = store->fetchRows<PersistentTaskIntegration>();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].state(), refreshed);
    EXPECT_EQ(states[0].retentionExpiresAt, march31);
}

} // namespace stored_records_test

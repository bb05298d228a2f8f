/*
 * Opens a store on each kind of file that can lie at its path (none, empty, current, earlier
 * version, foreign, damaged) and checks what comes of it. A StoreFixture holds one store folder: a
 * test shapes the file there through a raw SQLite connection from database() or through a first
 * open(), then opens the store and compares rows, schema, commitCount() or the file's bytes. Files
 * of versions 1 to 3 are built in steps, writeVersion1Schema first and the upgrade fixtures after
 * it. The last tests run a StoreIndexCheck on a run loop once the store is open. The scopes and
 * reset() calls decide when a store or connection lets go of the file, so they belong to the steps
 * under test.
 */
#include "OldStoreFixtures.h"
#include "StoreFixture.h"
#include "StoreRecords.h"

#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/settings/AppPreferences.h"
#include "persistence/schema/CurrentSchema.h"
#include "persistence/schema/ORVANEMigrationPlan.h"
#include "persistence/schema/SchemaVersions.h"
#include "persistence/StoreIndexCheck.h"
#include "persistence/WorldStoreReadError.h"
#include "persistence/store/StoreError.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Paths.h"
#include "platform/runloop/MainRunLoop.h"
#include "support/FsyncWatch.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>

namespace store_opening_test {

using namespace orvane;
using orvane::testing::rowCount;
using orvane::testing::StoreFixture;

// C linkage makes this the same function as the C library's fsync although it stands inside a
// namespace, so calls to fsync that link against this definition go through watchedFsync. The test
// program can hold one such definition; a second in another test file would clash when linking.
extern "C" int fsync(int fd) { return orvane::testing::watchedFsync(fd); }

namespace {

// The two ids tie the old rows together: the first session names kObject as its generated object,
// and that object names kSessionA as the session it came from. Changing one of them in the SQL
// alone would break the pair.
const char* kSessionA = "0A2B3C4D-0000-4000-8000-00000000000A";
const char* kObject = "0A2B3C4D-0000-4000-8000-0000000000B0";

// One row in every table of the first version, as an earlier program wrote them.
void fillVersion1Rows(SQLite::Database& db) {
    // Some INSERTs give no column list, so they depend on the number and order of the version 1
    // columns; run this straight after writeVersion1Schema, before the upgrade fixtures. Columns
    // left out take the schema's default or NULL, which is how the second session comes to have no
    // world and no object. The raw string is interrupted where the two shared ids are spliced in.
    db.exec(std::string(R"SQL(
        INSERT INTO PersistentFocusSession (id, worldID, startedAt, endedAt, kindRawValue, plannedDurationSeconds,
            runtimeDurationSeconds, actualDurationSeconds, statusRawValue, generatedObjectId)
            VALUES (')SQL") + kSessionA + "', 'tannewyk', 1000, 2500, 'focus', 1500, 1500, 1500, 'completed', '" + kObject + R"SQL(');
        INSERT INTO PersistentFocusSession (id, startedAt, kindRawValue, plannedDurationSeconds, actualDurationSeconds,
            statusRawValue) VALUES ('0A2B3C4D-0000-4000-8000-00000000000C', 3000, 'shortBreak', 300, 300, 'completed');
        INSERT INTO PersistentFocusProject (id, name, colorHex, assignedZoneId, preferredObjectFamily,
            preferredFocusMinutes, createdAt) VALUES ('0A2B3C4D-0000-4000-8000-0000000000D0', 'Thesis', '#112233',
            'forest-left', 'oak', 50, 500);
        INSERT INTO PersistentWorldObject (id, worldID, typeRawValue, createdAt, createdFromSessionId, placementId,
            positionX, positionY, growthStage, plannedDurationSeconds, treeSpeciesID) VALUES (')SQL" + kObject +
                            "', 'tannewyk', 'tree', 2500, '" + kSessionA + R"SQL(', 'nowhere', 0.25, 0.75, 5, 1500, 'birch');
        INSERT INTO PersistentPomodoroSettings (focusMinutes, shortBreakMinutes, longBreakMinutes, longBreakInterval,
            selectedTreeSpeciesID) VALUES (40, 8, 20, 3, 'birch');
        INSERT INTO PersistentWallpaperSettings (reduceMotion, completionEffectsEnabled, performanceModeRawValue)
            VALUES (1, 0, 'reduced');
        INSERT INTO PersistentOnboardingState VALUES (1, 900);
        INSERT INTO PersistentAppPreferences (focusIntentionDraft, activeWorldID) VALUES ('Draft', ' tannewyk ');
        INSERT INTO PersistentTimerPreset VALUES ('0A2B3C4D-0000-4000-8000-0000000000E0', 'Morning', 25, 5, 4,
            '11111111-1111-1111-1111-111111111111', 'tannewyk', 'oak', NULL, 0, 100, 200);
        INSERT INTO PersistentActiveTimerPresetRun VALUES ('0A2B3C4D-0000-4000-8000-0000000000F0', X'7B7D', 100);
    )SQL");
}

// Walks the current version's entities and skips tables the file does not have, so one function
// serves an old file and its upgraded form. A skipped table has no entry in the map, which differs
// from an entry of 0.
std::map<std::string, std::int64_t> rowCounts(SQLite::Database& db) {
    std::map<std::string, std::int64_t> counts;
    for (const auto* entity : ORVANEMigrationPlan::current().models)
        if (db.tableExists(entity->name)) counts[entity->name] = rowCount(db, entity->name);
    return counts;
}

// Every table's columns (name, declared type, default) and every index, as the file holds them.
std::string schemaOf(SQLite::Database& db) {
    std::string description;
    // Sorting by name keeps the order of creation out of the text: an upgraded file gets its later
    // tables in another order than a new one. Names starting with sqlite_ are the engine's own and
    // are left out.
    SQLite::Statement tables(db, "SELECT name, type FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
    while (tables.executeStep()) {
        std::string name = tables.getColumn(0).getString();
        description += tables.getColumn(1).getString() + " " + name + ":";
        // Anything but a table, such as an index, enters the text by type and name alone. Its SQL
        // is not part of the comparison, so two files whose indexes differ just in their
        // definition give the same text.
        if (tables.getColumn(1).getString() != "table") {
            description += "\n";
            continue;
        }
        SQLite::Statement columns(db, "SELECT name, type, dflt_value FROM pragma_table_info(?) ORDER BY cid");
        columns.bind(1, name);
        while (columns.executeStep())
            description += " " + columns.getColumn(0).getString() + " " + columns.getColumn(1).getString() + " " +
                           columns.getColumn(2).getString() + ",";
        description += "\n";
    }
    return description;
}

std::string currentSchemaOfANewStore() {
    StoreFixture fresh;
    // The returned store is not kept, so it closes at the end of this statement and the raw
    // connection below reads a file that nobody else holds.
    fresh.open();
    auto db = fresh.database();
    return schemaOf(db);
}

} // namespace

TEST(StoreOpening, ANewStoreIsSeededOnceWithTwoSaves) {
    StoreFixture f;
    auto store = f.open();
    EXPECT_TRUE(std::filesystem::is_regular_file(f.storeFile()));
    EXPECT_EQ(store->directoryURL(), f.storeFolder());
    EXPECT_EQ(store->mainContext().commitCount(), 2); // seeding, then the preferences
    EXPECT_FALSE(store->forestPlacementMigrationFailed());
    EXPECT_EQ(f.events(), std::vector<DiagnosticEvent>{DiagnosticEvent::storeOpened});

    auto projects = store->fetchRows<PersistentFocusProject>();
    // ASSERT rather than EXPECT, because the loop indexes the four default projects by the same i
    // and projects[0] is read after it; a wrong count has to end the test here.
    ASSERT_EQ(projects.size(), 4u);
    for (std::size_t i = 0; i < projects.size(); ++i) {
        EXPECT_EQ(projects[i].focusProject(), FocusProject::defaultProjects()[i]);
        EXPECT_EQ(projects[i].assignedZoneId, "forest-left");
    }
    EXPECT_EQ(projects[0].id.string(), "11111111-1111-1111-1111-111111111111");

    auto preferences = store->fetchRows<PersistentAppPreferences>();
    ASSERT_EQ(preferences.size(), 1u);
    EXPECT_EQ(preferences[0].appPreferences(), AppPreferences{});
    EXPECT_EQ(preferences[0].forestProgressVersion, 1);

    store.reset();
    auto db = f.database();
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 4);
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");

    // A second opening finds everything in place and saves nothing.
    auto again = f.open();
    // The count starts anew with each opened store, so this is 0 and not the 2 of the first
    // opening. Seeding twice would show here and in the row counts below.
    EXPECT_EQ(again->mainContext().commitCount(), 0);
    EXPECT_EQ(again->fetchRows<PersistentFocusProject>().size(), 4u);
    EXPECT_EQ(again->fetchRows<PersistentAppPreferences>().size(), 1u);
}

TEST(StoreOpening, ANewStoreFolderIsDurableBeforeAnythingIsStoredInIt) {
    orvane::testing::ScopedFsyncWatch watch;
    StoreFixture f;
    // The temporary folder may be reached through a link. canonical() resolves it, so that the
    // path can equal the one the watch reports.
    const auto root = std::filesystem::canonical(f.folder.path());
    ASSERT_TRUE(f.open());
    // A new folder's name lasts through a power cut once the folder that holds it has been synced.
    // The fixture's root therefore has to be the first path in the list, ahead of syncs for
    // anything stored further down.
    auto synced = watch.takeSynced();
    ASSERT_FALSE(synced.empty());
    EXPECT_EQ(synced.front(), root);

    // Where the folder cannot be made durable, the store does not open in it.
    StoreFixture other;
    watch.failFolder(std::filesystem::canonical(other.folder.path()));
    // The failure comes out as the filesystem's own error, not as a StoreError, and it has to come
    // before the store file is made; the next line checks that no file was left behind.
    EXPECT_THROW(other.open(), std::filesystem::filesystem_error);
    EXPECT_FALSE(std::filesystem::exists(other.storeFile()));
}

TEST(StoreOpening, ArchivedProjectsAreNotReplacedByTheDefaults) {
    StoreFixture f;
    {
        auto store = f.open();
        // The defaults are taken out and one archived project is put in their place, so the store
        // has a project row but no active project. Seeding that looked at active projects alone
        // would add the four defaults again at the next opening.
        store->mainContext().removeAll<PersistentFocusProject>();
        FocusProject archived = FocusProject::defaultProjects()[2];
        archived.archivedAt = Date(50);
        store->mainContext().insert(PersistentFocusProject(archived));
        store->save();
    }
    auto store = f.open();
    EXPECT_EQ(store->mainContext().commitCount(), 0);
    auto projects = store->fetchRows<PersistentFocusProject>();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].archivedAt, Date(50));
}

TEST(StoreOpening, RaisesOnlyAnOldForestProgressVersion) {
    // One value below the current progress version, one equal to it and one above. The stored 0
    // becomes 1 with one save; 1 and 3 stay as they are with no save, so a number written by a
    // later program is not lowered.
    for (std::int64_t stored : {0, 1, 3}) {
        StoreFixture f;
        {
            auto store = f.open();
            auto db = f.database();
            db.exec("UPDATE PersistentAppPreferences SET forestProgressVersion = " + std::to_string(stored));
        }
        auto store = f.open();
        EXPECT_EQ(store->mainContext().commitCount(), stored < 1 ? 1 : 0) << stored;
        auto rows = store->fetchRows<PersistentAppPreferences>();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].forestProgressVersion, std::max<std::int64_t>(stored, 1));
    }
}

TEST(StoreOpening, OldStoresOpenAtTheCurrentVersionWithEveryRow) {
    // Taken once, ahead of the loop, because the same text is expected whichever version the file
    // starts from.
    const std::string expectedSchema = currentSchemaOfANewStore();
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        StoreFixture f;
        std::map<std::string, std::int64_t> before;
        {
            auto db = f.database();
            orvane::testing::writeVersion1Schema(db);
            fillVersion1Rows(db);
            // The steps add up: a version 3 file passes through both blocks. iconName exists from
            // version 2 and focusSoundData from version 3, so each is filled as soon as there is a
            // column for it, and the expectations further down want no value where the file began
            // earlier.
            if (version >= 2) {
                orvane::testing::upgradeFixtureToVersion2(db);
                db.exec("UPDATE PersistentFocusProject SET iconName = 'book.closed'");
            }
            if (version >= 3) {
                orvane::testing::upgradeFixtureToVersion3(db);
                db.exec("UPDATE PersistentWallpaperSettings SET focusSoundData = '{}'");
            }
            // Counted after the fixture's upgrades and before the store opens the file, so the
            // comparison at the end covers the store's own upgrade and nothing else.
            before = rowCounts(db);
        }
        auto store = f.open();
        EXPECT_FALSE(store->forestPlacementMigrationFailed());
        EXPECT_EQ(store->mainContext().commitCount(), 1); // only the preferences upgrade

        auto sessions = store->fetchRows<PersistentFocusSession>();
        ASSERT_EQ(sessions.size(), 2u);
        EXPECT_EQ(sessions[0].id.string(), kSessionA);
        EXPECT_EQ(sessions[0].focusSession().generatedObjectId, UUID::fromString(kObject));
        EXPECT_EQ(sessions[1].focusSession().kind, SessionKind::shortBreak);

        auto projects = store->fetchRows<PersistentFocusProject>();
        ASSERT_EQ(projects.size(), 1u); // a store with projects is not seeded
        auto project = projects[0].focusProject();
        EXPECT_EQ(project.name, "Thesis");
        EXPECT_EQ(project.nameMode, ProjectNameMode::custom); // the column default of the old row
        EXPECT_EQ(project.preferredFocusMinutes, 50);
        EXPECT_EQ(project.iconName, version >= 2 ? std::optional<std::string>("book.closed") : std::nullopt);
        EXPECT_FALSE(project.projectDescription);

        auto wallpaper = store->fetchRows<PersistentWallpaperSettings>();
        ASSERT_EQ(wallpaper.size(), 1u);
        EXPECT_EQ(wallpaper[0].performanceModeRawValue, "reduced");
        EXPECT_EQ(wallpaper[0].focusSoundData, version >= 3 ? std::optional<std::string>("{}") : std::nullopt);

        auto preferences = store->fetchRows<PersistentAppPreferences>();
        ASSERT_EQ(preferences.size(), 1u);
        EXPECT_EQ(preferences[0].forestProgressVersion, 1);
        EXPECT_EQ(preferences[0].appPreferences().focusIntentionDraft, "Draft");
        // The old row holds the name with a blank on either side; the preferences come back with
        // it trimmed.
        EXPECT_EQ(preferences[0].appPreferences().activeWorldID, "tannewyk");

        store.reset();
        auto db = f.database();
        EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 4);
        auto after = rowCounts(db);
        // A table that the upgrade lost would have no entry in after, and operator[] would make
        // one with 0. That still fails, because the fixture put at least one row into every
        // version 1 table.
        for (const auto& [table, count] : before) EXPECT_EQ(after[table], count) << table;
        // These two checks would also pass if the tables were absent, since operator[] gives 0 for
        // a missing key. That the tables exist is shown by the schema comparison below.
        EXPECT_EQ(after["PersistentTaskIntegration"], 0);
        EXPECT_EQ(after["PersistentSessionTask"], 0);
        // Upgraded and new stores are the same.
        EXPECT_EQ(schemaOf(db), expectedSchema);
    }
}

TEST(StoreOpening, AFailedUpgradeLeavesTheFileAtItsVersion) {
    StoreFixture f;
    {
        auto db = f.database();
        orvane::testing::writeVersion1Schema(db);
        fillVersion1Rows(db);
        // The second stage cannot add a column that is already there.
        db.exec("ALTER TABLE PersistentWallpaperSettings ADD COLUMN focusSoundData BLOB");
    }
    // From version 1 the upgrade runs stage one, which brings iconName, and then stops in stage
    // two on the duplicate focusSoundData.
    EXPECT_THROW(f.open(), StoreError);
    auto db = f.database();
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 1);
    // iconName belongs to the stage that had already succeeded. Its absence shows that the stages
    // are undone together, not just the one that failed; otherwise the file would be left between
    // two versions, with a version number that does not match its columns.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM pragma_table_info('PersistentFocusProject') WHERE name = 'iconName'").getInt(), 0);
    EXPECT_FALSE(db.tableExists("PersistentTaskIntegration"));
}

// One flipped bit in the schema's listings (`PRAGMA integrity_check` still says ok): the engine
// reads a listing by its statement whatever type it says, and so must the launch. A store that
// opened opens at every later launch with its sessions; one whose indexes cannot be brought up to
// date without listing one twice opens with the indexes it has, or, where it must be brought up to
// date, is refused and left as it was.
TEST(StoreOpening, AStoreThatOpensKeepsOpeningWhateverTypeItsListingsSay) {
    const std::string sessionIndex = "PersistentFocusSession_id";
    // The statement text that is put into the schema listing where a case wants the earlier form
    // of the index in a file that the current store wrote.
    const std::string earlierSessionIndex = "CREATE INDEX PersistentFocusSession_id ON PersistentFocusSession (id)";
    struct Case {
        const char* what;
        const char* listing;      // the listing whose type changes
        const char* type;         // SQL for its new type
        bool earlierIndex = false;  // the index still has the form an earlier program made
        // 4 builds the file with the current store and one saved session; 1 builds it from the old
        // schema and rows, so that opening has to upgrade it.
        int version = 4;
        // When false, each of the three launches must throw StoreError and leave the file's bytes
        // alone. A case that lists only its first three values is a current file with its current
        // index that must open.
        bool opens = true;
    };
    const Case cases[] = {
        {"intact", "PersistentFocusSession_id", "'index'"},
        {"an index typed Index", "PersistentFocusSession_id", "'Index'"},
        {"an index typed INDEX", "PersistentFocusSession_id", "'INDEX'"},
        {"an index typed as bytes", "PersistentFocusSession_id", "CAST('index' AS BLOB)"},
        {"a table typed TABLE", "PersistentFocusSession", "'TABLE'"},
        {"an earlier index typed as bytes", "PersistentFocusSession_id", "CAST('index' AS BLOB)", true},
        {"an earlier index typed Index", "PersistentFocusSession_id", "'Index'", true},
        {"a version-1 store with an index typed Index", "PersistentFocusSession_id", "'Index'", true, 1, false},
        {"a version-1 store with a table typed TABLE", "PersistentFocusProject", "'TABLE'", false, 1, false},
        {"a version-1 store with a table typed blob", "PersistentWallpaperSettings", "CAST('table' AS BLOB)", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture f;
        if (c.version == 1) {
            auto db = f.database();
            orvane::testing::writeVersion1Schema(db);
            fillVersion1Rows(db);
        } else {
            FocusSession session = orvane::testing::completedFocus(1, Date(1000));
            // The store is a temporary and closes at the end of this statement, before the raw
            // connection below edits the schema. The one session saved here is the one that every
            // later launch must find.
            f.open()->saveCompletedSession(session, orvane::testing::plantedTree(2, session, Date(2500)));
        }
        {
            auto db = f.database();
            // SQLite refuses to change sqlite_master without this setting. RESET further down
            // switches it off again and makes the connection read the schema anew, so the
            // integrity check works with the edited listing.
            db.exec("PRAGMA writable_schema = ON");
            // The flag leads to an edit in a file written by the current store and to none in a
            // version 1 file, whose index stays as the old schema made it.
            if (c.earlierIndex && c.version > 1)
                db.exec("UPDATE sqlite_master SET sql = '" + earlierSessionIndex + "' WHERE name = '" + sessionIndex + "'");
            // The type is spliced in as SQL and not as a quoted value, so that a case can use a
            // CAST and store bytes in place of text.
            db.exec(std::string("UPDATE sqlite_master SET type = ") + c.type + " WHERE name = '" + c.listing + "'");
            db.exec("PRAGMA writable_schema = RESET");
            // Confirms the premise of the case: the engine itself finds nothing wrong, so a
            // refusal further down is the store's own decision.
            ASSERT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        }
        // Read after the edit and with the connection closed, as the state that a refused opening
        // has to preserve.
        const auto bytes = platform::paths::readFile(f.storeFile());
        // One successful launch would not be enough. Opening may bring an index up to date and so
        // write to the schema, and the second and third launches have to read what the one before
        // them left.
        for (int launch = 1; launch <= 3; ++launch) {
            SCOPED_TRACE("launch " + std::to_string(launch));
            if (!c.opens) {
                EXPECT_THROW(f.open(), StoreError);
                EXPECT_TRUE(platform::paths::readFile(f.storeFile()) == bytes) << "left as it was";
                continue;
            }
            // Declared outside the macro because ASSERT_NO_THROW wraps its statement in a block of
            // its own; a store declared in there would be gone before the reads below.
            std::unique_ptr<WorldStore> store;
            ASSERT_NO_THROW(store = f.open());
            EXPECT_EQ(store->loadSessions().size(), 1u);
            EXPECT_FALSE(store->readErrorMessage());
        }
        if (!c.opens) continue;
        // Every other reader of the file reads it too.
        auto db = f.database();
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM PersistentFocusSession").getInt(), 1);
        // An opening that did not recognise the oddly typed listing and made the index again would
        // leave two entries of that name.
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = '" + sessionIndex + "'").getInt(), 1);
    }
}

TEST(StoreOpening, RefusesFilesItCannotTrust) {
    struct Case {
        const char* what;
        std::function<void(StoreFixture&)> prepare;
    };
    // The three databases of another program carry version 0 (SQLite's default), 1 and 4. The
    // version number alone must not make a file pass as a store; its tables have to match too.
    std::vector<Case> cases{
        {"a newer version",
         [](StoreFixture& f) {
             f.open();
             // One above the 4 that the store itself writes, the nearest number that a later
             // program could have left.
             f.database().exec("PRAGMA user_version = 5");
         }},
        {"not a database",
         [](StoreFixture& f) {
             std::filesystem::create_directories(f.storeFolder());
             // The size is that of an ordinary database page, but the text lacks the header that
             // SQLite files begin with. An empty file is a different matter and becomes a new
             // store, as a later test shows.
             std::ofstream(f.storeFile()) << std::string(4096, 'x');
         }},
        {"another program's database",
         [](StoreFixture& f) { f.database().exec("CREATE TABLE notes (text TEXT)"); }},
        {"another program's database at version 1",
         [](StoreFixture& f) { f.database().exec("CREATE TABLE notes (text TEXT); PRAGMA user_version = 1"); }},
        {"another program's database at version 4",
         [](StoreFixture& f) { f.database().exec("CREATE TABLE notes (text TEXT); PRAGMA user_version = 4"); }},
        {"a missing table",
         [](StoreFixture& f) {
             f.open();
             f.database().exec("DROP TABLE PersistentSessionTask");
         }},
        {"a version-3 store that lost a table",
         [](StoreFixture& f) {
             auto db = f.database();
             orvane::testing::writeVersion1Schema(db);
             orvane::testing::upgradeFixtureToVersion2(db);
             orvane::testing::upgradeFixtureToVersion3(db);
             // This table has been there since version 1, so its absence cannot be put down to the
             // file's age. It has to be noticed before the upgrade to version 4 changes anything.
             db.exec("DROP TABLE PersistentTimerPreset");
         }},
        {"a version-1 store that lost a column",
         [](StoreFixture& f) {
             auto db = f.database();
             orvane::testing::writeVersion1Schema(db);
             db.exec("ALTER TABLE PersistentFocusProject DROP COLUMN folderLastKnownPath");
         }},
        {"a missing column",
         [](StoreFixture& f) {
             f.open();
             f.database().exec("ALTER TABLE PersistentWorldObject DROP COLUMN placementId");
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture f;
        c.prepare(f);
        // Read with the connections of prepare already closed. The comparison takes in the whole
        // file, including the version number and journal mode in its header.
        auto bytes = platform::paths::readFile(f.storeFile());
        EXPECT_THROW(f.open(), StoreError);
        // Not upgraded, not switched to another journal: exactly as it was.
        EXPECT_EQ(platform::paths::readFile(f.storeFile()), bytes);
    }
}

// What lies in place of the store file is named, with what is wrong with it, in the sentence the
// person reads; nothing is made in its place, and a link to nothing is never followed into a new store.
TEST(StoreOpening, WhatIsNoStoreFileIsNamedAndLeftAsItIs) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path& file, const fs::path& elsewhere)> place;
        // How the sentence goes on after "cannot be opened: ". It is matched as a beginning, so
        // the entry for a file that is no database can stop at the opening bracket and leave the
        // engine's own words out.
        std::string problem;
    };
    orvane::testing::TempDirectory elsewhere;
    // Where the person's store was (a folder that is there, the store not): the engine would make one.
    const fs::path missing = elsewhere / "moved" / "Kestrune.store";
    // Creates the parent folder and not the file, so that following the link would be enough for
    // the engine to create a database there.
    fs::create_directories(missing.parent_path());
    const Case cases[] = {
        {"a link to nothing", [&](auto& file, auto&) { fs::create_symlink(missing, file); },
         "it is a link to nothing (" + missing.string() + " does not exist)"},
        {"a named pipe", [](auto& file, auto&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "it is a named pipe, not a file"},
        {"a link to /dev/zero", [](auto& file, auto&) { fs::create_symlink("/dev/zero", file); }, "it is a device, not a file"},
        {"a folder", [](auto& file, auto&) { fs::create_directory(file); }, "it is a folder, not a file"},
        {"not a database", [](auto& file, auto&) { std::ofstream(file) << std::string(4096, 'x'); }, "it is not a database ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture f;
        fs::create_directories(f.storeFolder());
        c.place(f.storeFile(), elsewhere.path());
        // symlink_status looks at the link itself. status would follow it, and for the link to
        // nothing it would report that no file is there.
        const auto kind = fs::symlink_status(f.storeFile()).type();
        try {
            // Opening a named pipe for reading can wait for a writer without end, and /dev/zero
            // never runs out of bytes. These cases therefore have to be told by their kind before
            // their content is read.
            f.open();
            // ADD_FAILURE does not leave the test, so the checks below and the remaining cases
            // still run after an unexpected opening.
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_THAT(error.what(), ::testing::StartsWith("The local data in " + f.storeFile().string() + " cannot be opened: " + c.problem));
        }
        EXPECT_EQ(fs::symlink_status(f.storeFile()).type(), kind);
        EXPECT_TRUE(fs::is_empty(missing.parent_path())) << "no new store behind the link";
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(f.storeFolder())) names.push_back(entry.path().filename().string());
        // Exactly one entry: the refused opening has left no journal or other side file next to
        // what was there.
        EXPECT_EQ(names, std::vector<std::string>{"Kestrune.store"});
        EXPECT_EQ(f.count(DiagnosticEvent::storeOpened), 0);
    }

    // A link to a store kept elsewhere is the person's own choice: it opens that store.
    StoreFixture kept;
    kept.open().reset();
    StoreFixture linked;
    fs::create_directories(linked.storeFolder());
    fs::create_symlink(kept.storeFile(), linked.storeFile());
    {
        auto db = kept.database();
        // The new name marks the kept store. A store seeded afresh would also have four projects,
        // but none called Thesis, so the count alone could not show which file was opened.
        db.exec("UPDATE PersistentFocusProject SET name = 'Thesis' WHERE name = 'Work'");
    }
    auto store = linked.open();
    auto projects = store->fetchRows<PersistentFocusProject>();
    EXPECT_EQ(projects.size(), 4u);
    EXPECT_TRUE(std::any_of(projects.begin(), projects.end(), [](const auto& p) { return p.name == "Thesis"; }));
    // The link must still be a link. Replacing it with a file would cut the person's store off
    // from the place they chose for it.
    EXPECT_TRUE(fs::is_symlink(linked.storeFile()));
}

TEST(StoreOpening, AnEmptyFileBecomesANewStore) {
    StoreFixture f;
    std::filesystem::create_directories(f.storeFolder());
    // Opening and closing the stream leaves a file of zero bytes, which SQLite takes as a database
    // with nothing in it.
    std::ofstream(f.storeFile()).close();
    auto store = f.open();
    EXPECT_EQ(store->fetchRows<PersistentFocusProject>().size(), 4u);
    store.reset();
    auto db = f.database();
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 4);
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST(StoreOpening, WithoutAFolderUsesTheDataFolderAndRemovesTheLegacyStatistics) {
    platform::UserDefaults defaults;
    // The environment below names no defaults, so the store has to reach these through the
    // standard ones that this object puts in place.
    orvane::testing::ScopedStandardDefaults standard(defaults);
    defaults.set("orvane.usageStatistics.revoked.v1", true);
    // Stands next to the legacy key to show that the clean-up removes that key and not everything
    // in the defaults.
    defaults.set("unrelated", true);
    auto folder = platform::paths::applicationSupportDirectory();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "usage-statistics-v1.json") << "{}";

    StoreFixture f;
    {
        WorldStoreEnvironment environment;
        environment.diagnostics = &f.diagnostics;
        environment.clock = &f.clock;
        // With no folder given, the store has to choose one itself. The fixture lends its
        // diagnostics and clock, not its folder.
        WorldStore store(std::nullopt, environment);
        EXPECT_EQ(store.directoryURL(), folder);
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "Kestrune.store"));
    EXPECT_FALSE(std::filesystem::exists(folder / "usage-statistics-v1.json"));
    EXPECT_FALSE(defaults.contains("orvane.usageStatistics.revoked.v1"));
    EXPECT_TRUE(defaults.contains("unrelated"));
    // The folder was not made by the fixture, so the test removes it itself, after the store has
    // gone out of scope.
    std::filesystem::remove_all(folder);
}

TEST(StoreSchema, VersionsListTheirEntitiesInOrder) {
    auto names = [](const std::vector<const EntityDescription*>& models) {
        std::vector<std::string> list;
        for (const auto* m : models) list.push_back(m->name);
        return list;
    };
    EXPECT_EQ(ORVANESchemaV1::versionIdentifier.string(), "1.0.0");
    EXPECT_EQ(names(ORVANESchemaV1::models()),
              (std::vector<std::string>{"PersistentFocusSession", "PersistentFocusProject", "PersistentWorldObject",
                                        "PersistentPomodoroSettings", "PersistentWallpaperSettings",
                                        "PersistentOnboardingState", "PersistentAppPreferences", "PersistentTimerPreset",
                                        "PersistentActiveTimerPresetRun"}));
    EXPECT_EQ(ORVANEMigrationPlan::current().versionIdentifier.string(), "4.0.0");
    auto current = names(ORVANESchemaV4::models());
    // The nine entities of version 1 and the two that follow them at positions 9 and 10. The order
    // is not that of version 1, which begins with PersistentFocusSession.
    ASSERT_EQ(current.size(), 11u);
    EXPECT_EQ(current.front(), "PersistentFocusProject");
    EXPECT_EQ(current[9], "PersistentTaskIntegration");
    EXPECT_EQ(current[10], "PersistentSessionTask");
    EXPECT_EQ(ORVANESchemaV1::models()[1]->attributes.size(), 11u);
    EXPECT_EQ(ORVANESchemaV2::models()[0]->attributes.size(), 13u);
    // One stage for each step between neighbouring versions: 1 to 2, 2 to 3 and 3 to 4.
    EXPECT_EQ(ORVANEMigrationPlan::stages().size(), 3u);
}

// Runs the loop until the check of the store's indexes has been acted on, with a safety net so
// that a check that never answers fails the test instead of hanging it.
void awaitIndexCheck(platform::MainRunLoop& loop, const StoreIndexCheck& check) {
    bool gaveUp = false;
    auto safety = loop.oneShot(30, [&] { gaveUp = true; });
    // The loop ends on either condition, so returning does not mean that the check finished.
    // Callers assert isFinished() afterwards to tell an answer from the 30 second limit.
    loop.runUntil([&] { return check.isFinished() || gaveUp; });
}

// A session's row that its id index lost (a damaged disk): the engine's reads never notice, but a
// write that replaces the session by its id would miss the row and add a second one. Opening
// leaves the index as it is (checking reads the whole file); the check the program runs once it
// is up, on a thread of its own, makes the indexes again and the write replaces the row. Where
// they cannot be made again (another program holds the file), the store says it cannot be read
// and refuses writes.
TEST(StoreOpening, AnIndexThatLostARowIsMadeAgainByTheCheckAfterLaunchSoAWriteReplacesTheRow) {
    for (bool heldByAnother : {false, true}) {
        SCOPED_TRACE(heldByAnother ? "held by another program" : "free");
        StoreFixture fixture;
        FocusSession session = orvane::testing::completedFocus(1, Date(1000));
        fixture.open()->saveCompletedSession(session, orvane::testing::plantedTree(2, session, Date(2500)));
        const std::string index = "PersistentFocusSession_id";
        // Uses a new connection for each call and drops it at once, so it reads the schema as it
        // now stands in the file and leaves no connection open between the steps.
        auto integrity = [&] { return fixture.database().execAndGet("PRAGMA integrity_check").getString(); };
        {
            // The index stops taking rows while a second session is added, then is as it was.
            auto database = fixture.database();
            // Keeps the index's exact statement, so that after the detour its listing reads as it
            // did before and only its content is short of a row.
            const std::string made = database.execAndGet("SELECT sql FROM sqlite_master WHERE name = '" + index + "'").getString();
            database.exec("PRAGMA writable_schema = ON");
            // With WHERE 0 at its end the statement describes a partial index whose condition no
            // row meets, so the insert below reaches the table and passes this index by.
            database.exec("UPDATE sqlite_master SET sql = '" + made + " WHERE 0' WHERE name = '" + index + "'");
            database.exec("PRAGMA writable_schema = RESET");
            database.exec("CREATE TEMP TABLE added AS SELECT * FROM PersistentFocusSession");
            // This has to be the id that completedFocus(3, ...) gives its session, because the
            // write at the end of the test is meant to hit this very row.
            database.exec("UPDATE added SET id = '00000000-0000-4000-8000-000000000003'");
            database.exec("INSERT INTO PersistentFocusSession SELECT * FROM added");
            database.exec("PRAGMA writable_schema = ON");
            database.exec("UPDATE sqlite_master SET sql = '" + made + "' WHERE name = '" + index + "'");
            database.exec("PRAGMA writable_schema = RESET");
        }
        ASSERT_NE(integrity().find("missing from index " + index), std::string::npos) << integrity();

        WorldStoreEnvironment environment;
        // Without a waiting time the check fails at once when the other connection holds the file,
        // instead of spending the test's time on retries.
        environment.busyTimeout = 0;
        auto store = fixture.open(environment);
        // Shows that opening did not rebuild the index. Otherwise the check further down would
        // have nothing to do and the test would prove nothing.
        ASSERT_NE(integrity(), "ok");
        ASSERT_EQ(store->loadSessions().size(), 2u);
        std::optional<SQLite::Database> other;
        if (heldByAnother) {
            other.emplace(fixture.database());
            // BEGIN IMMEDIATE takes the write lock straight away without changing anything. In WAL
            // mode others can still read, so the check can find the damage but cannot write the
            // index again.
            other->exec("BEGIN IMMEDIATE");
        }
        platform::MainRunLoop loop;
        int mended = 0;
        StoreIndexCheck check(*store, loop, [&] { ++mended; });
        awaitIndexCheck(loop, check);
        ASSERT_TRUE(check.isFinished());
        // The lock is gone before the expectations run. The refused save below therefore comes
        // from the state the store has put itself in, not from a busy file.
        other.reset();
        if (heldByAnother) {
            EXPECT_EQ(mended, 0);
            EXPECT_EQ(store->readErrorMessage(), WorldStore::readFailureMessage);
            EXPECT_THROW(store->saveCompletedSession(orvane::testing::completedFocus(3, Date(1000)),
                                                     orvane::testing::plantedTree(4, session, Date(2500))),
                         WorldStoreReadError);
            continue;
        }
        EXPECT_EQ(mended, 1);
        EXPECT_EQ(integrity(), "ok");
        EXPECT_FALSE(store->readErrorMessage());
        // The same id as the row the index had lost. An upsert that looked it up through the short
        // index would find nothing and insert, leaving three sessions where two are expected.
        FocusSession added = orvane::testing::completedFocus(3, Date(1000));
        added.focusIntention = "written again";
        store->upsertSession(added);
        store->save();
        auto sessions = store->loadSessions();
        ASSERT_EQ(sessions.size(), 2u);
        EXPECT_EQ(std::count_if(sessions.begin(), sessions.end(), [&](const FocusSession& s) { return s.id == added.id; }), 1);
    }
}

// A whole store, and one whose only flaw is pages nothing uses (space lost, as after a crash on a
// careless disk): the check finds nothing to mend, says nothing, and changes go on being saved.
TEST(StoreOpening, TheCheckAfterLaunchLeavesAStoreWithNothingToMendAsItIs) {
    for (bool unusedPages : {false, true}) {
        SCOPED_TRACE(unusedPages ? "pages nothing uses" : "whole");
        StoreFixture fixture;
        fixture.open().reset();
        if (unusedPages) {
            {
                // Pages freed by a dropped table, then dropped from the file's list of free pages.
                auto database = fixture.database();
                database.exec("CREATE TABLE filler (x)");
                // The blob is far larger than a page, so it spills over many of them (about 49 at
                // 4096 bytes each). Dropping the table then leaves all of these free at once.
                database.exec("INSERT INTO filler VALUES (zeroblob(200000))");
                database.exec("DROP TABLE filler");
                // Moves the content of the write-ahead log into the main file and empties the log.
                // Pages still in the log would hide the bytes that are written straight into the
                // file below.
                database.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            }
            std::fstream file(fixture.storeFile(), std::ios::in | std::ios::out | std::ios::binary);
            // In SQLite's file header, byte 32 starts the number of the first free-list page and
            // byte 36 the count of free pages, four bytes each. Eight zeros clear both, so the
            // list reads as empty while its pages remain in the file.
            file.seekp(32);
            const char none[8] = {};
            file.write(none, sizeof none);
            file.close();
            auto report = fixture.database().execAndGet("PRAGMA integrity_check").getString();
            // Makes sure that the damage is of the kind meant here: pages without an owner, and a
            // file that can still be read.
            ASSERT_NE(report.find("is never used"), std::string::npos) << report;
        }
        auto store = fixture.open();
        platform::MainRunLoop loop;
        int mended = 0;
        StoreIndexCheck check(*store, loop, [&] { ++mended; });
        awaitIndexCheck(loop, check);
        ASSERT_TRUE(check.isFinished());
        // The callback stands for a repair that was made. Unused pages are reported by the
        // engine's integrity check, yet they must neither start a repair nor, as the next lines
        // show, count as a failed read.
        EXPECT_EQ(mended, 0);
        EXPECT_FALSE(store->readErrorMessage());
        EXPECT_EQ(fixture.count(DiagnosticEvent::storeReadFailed), 0);
        FocusSession session = orvane::testing::completedFocus(1, Date(1000));
        store->saveCompletedSession(session, orvane::testing::plantedTree(2, session, Date(2500)));
        EXPECT_EQ(store->loadSessions().size(), 1u);
    }
}

} // namespace store_opening_test

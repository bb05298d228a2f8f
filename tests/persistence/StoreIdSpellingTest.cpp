// An id stored in another letter case (written by another tool, or by hand) is the same id: every
// write, delete and lookup finds it, through the id indexes. A row whose id is no UUID at all is
// closed at restore like any stray, and keeps an identity of its own: reading it and writing it
// back replaces that row.

#include "OldStoreFixtures.h"
#include "StoreFixture.h"
#include "StoreRecords.h"

#include "model/projects/FocusProject.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/world/WorldState.h"
#include "persistence/schema/CurrentSchema.h"
#include "persistence/schema/ORVANEMigrationPlan.h"

#include <gtest/gtest.h>

#include <set>

namespace store_id_spelling_test {

using namespace orvane;
using namespace orvane::testing;

namespace {

// Ids with letters in them, so that their spellings differ.
const char* kSession = "6B1A0F54-AB1C-4C2B-9E59-2A4E2C9CDEF1";
const char* kTree = "6B1A0F54-AB1C-4C2B-9E59-2A4E2C9CDEF2";
const char* kProject = "6B1A0F54-AB1C-4C2B-9E59-2A4E2C9CDEF3";

// The rows of `table` whose `column` names the id in any spelling, as the file holds them.
std::int64_t rowsNaming(StoreFixture& f, const std::string& table, const std::string& column, const char* id) {
    auto db = f.database();
    SQLite::Statement query(db, "SELECT count(*) FROM \"" + table + "\" WHERE upper(\"" + column + "\") = ?");
    query.bind(1, id);
    query.executeStep();
    return query.getColumn(0).getInt64();
}

void respell(StoreFixture& f, const std::string& table, const std::string& column, const std::string& spelling) {
    f.database().exec("UPDATE \"" + table + "\" SET \"" + column + "\" = " + spelling);
}

FocusSession session(SessionStatus status) {
    FocusSession s = status == SessionStatus::running ? runningFocus(1, Date(1000)) : completedFocus(1, Date(1000));
    s.id = UUID::fromString(kSession);
    return s;
}

} // namespace

TEST(StoreIdSpelling, ARestoredSessionStoredInLowerCaseIsCompletedInPlace) {
    StoreFixture f;
    {
        auto store = f.open();
        store->upsertSession(session(SessionStatus::running));
        store->save();
    }
    respell(f, "PersistentFocusSession", "id", "lower(id)");

    auto store = f.open();
    auto restored = store->loadActiveSession(std::nullopt, false, Date(3000));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->id, UUID::fromString(kSession));
    FocusSession completed = session(SessionStatus::completed);
    WorldObject tree = plantedTree(2, completed, Date(2500));
    tree.id = UUID::fromString(kTree);
    store->recordCompletedSession(completed, tree);
    EXPECT_EQ(rowsNaming(f, "PersistentFocusSession", "id", kSession), 1);

    // The next launch finds nothing left running.
    store = f.open();
    EXPECT_FALSE(store->loadActiveSession(std::nullopt, false, Date(4000)));
    EXPECT_EQ(store->loadSessions().at(0).status, SessionStatus::completed);
}

TEST(StoreIdSpelling, EveryWriteAndLookupMatchesAnySpellingOfAnId) {
    StoreFixture f;
    auto store = f.open();
    FocusSession completed = session(SessionStatus::completed);
    WorldObject tree = plantedTree(2, completed, Date(2500));
    tree.id = UUID::fromString(kTree);
    store->recordCompletedSession(completed, tree);
    store->saveSessionTask(task("first"), completed);
    FocusProject project = FocusProject::defaultProjects()[0];
    project.id = UUID::fromString(kProject);
    store->upsertProject(project);
    TimerPreset morning = preset(5, "Morning");
    morning.id = UUID::fromString(kProject);
    store->upsertTimerPreset(morning);
    store->save();

    // Two more rows of the session in other spellings, and every other id in lower case.
    f.database().exec("INSERT INTO PersistentFocusSession SELECT * FROM PersistentFocusSession");
    f.database().exec("INSERT INTO PersistentFocusSession SELECT * FROM PersistentFocusSession LIMIT 1");
    f.database().exec("UPDATE PersistentFocusSession SET id = lower(id) WHERE rowid = (SELECT max(rowid) - 1 FROM PersistentFocusSession)");
    f.database().exec("UPDATE PersistentFocusSession SET id = '6b1A0f54-aB1c-4C2b-9e59-2A4e2c9CdEf1' WHERE rowid = (SELECT max(rowid) FROM PersistentFocusSession)");
    respell(f, "PersistentWorldObject", "createdFromSessionId", "lower(createdFromSessionId)");
    respell(f, "PersistentWorldObject", "id", "lower(id)");
    respell(f, "PersistentSessionTask", "sessionID", "lower(sessionID)");
    respell(f, "PersistentFocusProject", "id", "lower(id)");
    respell(f, "PersistentTimerPreset", "id", "lower(id)");
    ASSERT_EQ(rowsNaming(f, "PersistentFocusSession", "id", kSession), 3);

    // Completing the session again reuses its tree, and its rows collapse into one.
    WorldObject another = plantedTree(3, completed, Date(2600));
    WorldState world = store->recordCompletedSession(completed, another);
    ASSERT_EQ(world.objects.size(), 1u);
    EXPECT_EQ(world.objects[0].id, tree.id);
    EXPECT_EQ(rowsNaming(f, "PersistentFocusSession", "id", kSession), 1);
    EXPECT_EQ(store->loadSessions().at(0).generatedObjectId, tree.id);

    // An object saved again replaces its row.
    store->upsertWorldObject(tree);
    store->save();
    EXPECT_EQ(rowsNaming(f, "PersistentWorldObject", "id", kTree), 1);

    // The session keeps its first task.
    store->saveSessionTask(task("second"), completed);
    store->save();
    EXPECT_EQ(store->loadSessionTasks().at(completed.id).taskID, "first");

    // Archiving, saving and deleting by id.
    store->archiveProject(project.id, Date(9000));
    EXPECT_EQ(store->loadProjects(true).back().archivedAt, Date(9000));
    store->upsertProject(project);
    store->save();
    EXPECT_EQ(rowsNaming(f, "PersistentFocusProject", "id", kProject), 1);
    store->deleteTimerPreset(morning.id);
    EXPECT_EQ(rowsNaming(f, "PersistentTimerPreset", "id", kProject), 0);
}

TEST(StoreIdSpelling, LookupsByIdAreServedByTheirIndexesInNewAndUpgradedStores) {
    StoreFixture fresh;
    fresh.open();
    StoreFixture upgraded;
    {
        auto db = upgraded.database();
        writeVersion1Schema(db); // with the indexes an earlier program made
    }
    upgraded.open();
    for (StoreFixture* f : {&fresh, &upgraded}) {
        auto db = f->database();
        for (const auto& index : ORVANEMigrationPlan::lookupIndexes())
            EXPECT_EQ(db.execAndGet("SELECT sql FROM sqlite_master WHERE name = '" + index.name + "'").getString(),
                      index.statement);
        SQLite::Statement plan(db, R"(EXPLAIN QUERY PLAN DELETE FROM "PersistentFocusSession" WHERE upper("id") = ?1)");
        ASSERT_TRUE(plan.executeStep());
        EXPECT_NE(plan.getColumn(3).getString().find("USING INDEX PersistentFocusSession_id"), std::string::npos);
    }
    // An up-to-date store opens without writing.
    auto store = fresh.open();
    EXPECT_EQ(store->mainContext().commitCount(), 0);
}

TEST(StoreIdSpelling, ARunningRowWithoutAUuidIsClosedAtRestoreAndNeverChosen) {
    StoreFixture f;
    {
        auto store = f.open();
        FocusSession valid = runningFocus(1, Date(1000));
        FocusSession broken = runningFocus(2, Date(2000)); // started later: it would be chosen first
        store->upsertSession(valid);
        store->upsertSession(broken);
        store->save();
    }
    f.database().exec("UPDATE PersistentFocusSession SET id = 'not a uuid' WHERE startedAt = 2000");

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        auto store = f.open();
        auto restored = store->loadActiveSession(std::nullopt, false, Date(3000));
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->id, numberedID(1));
        auto db = f.database();
        EXPECT_EQ(rowCount(db, "PersistentFocusSession"), 2);   // closed in place, nothing added
        EXPECT_EQ(db.execAndGet("SELECT statusRawValue FROM PersistentFocusSession WHERE startedAt = 2000").getString(),
                  "cancelled");
    }
    // Not even a run whose session is the nil id restores it.
    auto store = f.open();
    f.database().exec("UPDATE PersistentFocusSession SET statusRawValue = 'running'");
    EXPECT_FALSE(store->loadActiveSession(UUID{}, true, Date(3000)));
    EXPECT_EQ(rowsNaming(f, "PersistentFocusSession", "statusRawValue", "CANCELLED"), 2);
}

// Rows whose ids cannot be read, each in a way of its own: read, written back and read again, each
// is still one row, read alike, and apart from the others; a refresh by its id finds it.
TEST(StoreIdSpelling, RowsWhoseIdsAreNoUuidsKeepAnIdentityOfTheirOwnThroughWrites) {
    const char* spellings[] = {"NULL", "''", "'not a uuid'", "42", "X'00FF'", "'not a uuid'"};
    StoreFixture f;
    {
        auto store = f.open();
        for (int n = 1; n <= 6; ++n) {
            FocusSession s = completedFocus(n, Date(1000.0 * n));
            store->upsertSession(s);
            store->upsertWorldObject(plantedTree(10 + n, s, Date(1000.0 * n + 500)));
        }
        store->save();
    }
    for (const char* table : {"PersistentFocusSession", "PersistentWorldObject"})
        for (int n = 1; n <= 6; ++n)
            f.database().exec(std::string("UPDATE ") + table + " SET id = " + spellings[n - 1] + " WHERE rowid = (SELECT rowid FROM " +
                              table + " ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(n - 1) + ")");

    auto store = f.open();
    auto sessions = store->loadSessions();
    auto objects = store->loadWorldObjects();
    ASSERT_EQ(sessions.size(), 6u);
    ASSERT_EQ(objects.size(), 6u);
    std::set<UUID> ids;
    for (const auto& s : sessions) ids.insert(s.id);
    for (const auto& o : objects) ids.insert(o.id);
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_FALSE(ids.contains(UUID{}));

    // A list brought up to date by those ids reads their rows again, as a fresh load would.
    f.database().exec("UPDATE PersistentFocusSession SET focusIntention = 'by hand' WHERE id = 'not a uuid'");
    auto list = sessions;
    std::vector<UUID> sessionIDs;
    for (const auto& s : sessions) sessionIDs.push_back(s.id);
    EXPECT_TRUE(store->refreshSessions(list, sessionIDs));
    EXPECT_EQ(list, store->loadSessions());
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const FocusSession& s) { return s.focusIntention == "by hand"; }), 2);
    sessions = list;

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (auto s : sessions) {
            s.focusIntention = "written back " + std::to_string(round);
            store->upsertSession(s);
        }
        for (const auto& o : objects) store->upsertWorldObject(o);
        store->save();
        auto db = f.database();
        EXPECT_EQ(rowCount(db, "PersistentFocusSession"), 6);
        EXPECT_EQ(rowCount(db, "PersistentWorldObject"), 6);
        auto again = store->loadSessions();
        ASSERT_EQ(again.size(), 6u);
        for (std::size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].id, sessions[i].id);
            EXPECT_EQ(again[i].focusIntention, "written back " + std::to_string(round));
        }
        EXPECT_EQ(store->loadWorldObjects(), objects);
    }

}

} // namespace store_id_spelling_test

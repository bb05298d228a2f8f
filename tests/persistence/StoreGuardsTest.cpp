/*
 * Exercises what a store does when a read, a save, a commit or an upgrade at opening fails.
 * Failures are injected through validator hooks, set on the open store or passed in the
 * environment when opening itself must fail. Outcomes are checked from three sides: rows fetched
 * through the store, rows counted over a separate connection to the file, and diagnostic events. A
 * failed read blocks saving from then on, while a failed save loses only its own staged changes.
 */
#include "StoreFixture.h"

#include "model/session/FocusSession.h"
#include "persistence/WorldStoreReadError.h"
#include "persistence/schema/CurrentSchema.h"
#include "persistence/store/StoreError.h"

#include <gtest/gtest.h>

namespace store_guards_test {

using namespace orvane;
using orvane::testing::rowCount;
using orvane::testing::StoreFixture;

namespace {

// Sessions built here differ only in their id, so the id alone tells which insert survived.
FocusSession session(const char* id) {
    FocusSession s;
    s.id = UUID::fromString(id);
    s.startedAt = Date(1000);
    s.plannedDurationSeconds = 1500;
    s.runtimeDurationSeconds = 1500;
    s.status = SessionStatus::completed;
    return s;
}

const char* kFirst = "6B1A0F54-1111-4C2B-9E59-2A4E2C9C0001";
const char* kSecond = "6B1A0F54-1111-4C2B-9E59-2A4E2C9C0002";

// Counts over a connection of its own, so rows staged in the store but not yet saved stay out of
// the result.
std::int64_t storedSessions(StoreFixture& f) {
    auto db = f.database();
    return rowCount(db, "PersistentFocusSession");
}

} // namespace

TEST(StoreGuards, StagedWritesAreSeenByReadsAndReachTheFileOnlyOnSave) {
    StoreFixture f;
    auto store = f.open();
    store->mainContext().insert(PersistentFocusSession(session(kFirst)));
    EXPECT_TRUE(store->mainContext().hasChanges());
    EXPECT_EQ(store->fetchRows<PersistentFocusSession>().size(), 1u);
    EXPECT_EQ(storedSessions(f), 0);

    store->save();
    EXPECT_FALSE(store->mainContext().hasChanges());
    EXPECT_EQ(storedSessions(f), 1);

    // The delete is only staged, so the rollback discards it and the row saved above is still
    // fetched.
    store->mainContext().removeAll<PersistentFocusSession>("id", UUID::fromString(kFirst));
    store->mainContext().rollback();
    EXPECT_EQ(store->fetchRows<PersistentFocusSession>().size(), 1u);
}

TEST(StoreGuards, AFailedReadBlocksEverySaveForGood) {
    StoreFixture f;
    auto store = f.open();
    std::vector<std::string> told;
    // Collecting messages in a list, not just the latest, lets the test prove the callback ran
    // exactly once.
    store->onReadFailure = [&](const std::string& message) { told.push_back(message); };

    store->mainContext().insert(PersistentFocusSession(session(kFirst))); // staged, then dropped
    store->readValidator = [] { throw StoreError("damaged"); };
    EXPECT_THROW(store->fetchRows<PersistentFocusSession>(), StoreError);
    const std::string message =
        "ORVANE could not read local data. Changes are paused to protect your progress. Quit and reopen the app; "
        "if this continues, preserve a backup before repairing the store.";
    EXPECT_EQ(store->readErrorMessage(), message);
    EXPECT_EQ(told, std::vector<std::string>{message});
    EXPECT_EQ(f.count(DiagnosticEvent::storeReadFailed), 1);

    // The check passes again, but saving stays blocked and drops what was staged.
    store->readValidator = nullptr;
    // The empty result also shows that the first session, staged before the failed read, is gone.
    EXPECT_TRUE(store->fetchRows<PersistentFocusSession>().empty());
    store->mainContext().insert(PersistentFocusSession(session(kSecond)));
    // A try block instead of EXPECT_THROW, because the kind of the error has to be checked as well
    // as its type.
    try {
        store->save();
        FAIL() << "the save went through";
    } catch (const WorldStoreReadError& error) {
        EXPECT_EQ(error.kind(), WorldStoreReadError::Kind::writesBlocked);
    }
    // The refused save counts as a write failure too, although the cause was an earlier read.
    EXPECT_EQ(f.count(DiagnosticEvent::storeWriteFailed), 1);
    EXPECT_FALSE(store->mainContext().hasChanges());
    EXPECT_EQ(storedSessions(f), 0);
    EXPECT_EQ(store->readErrorMessage(), message);
}

TEST(StoreGuards, AFailedSaveRollsBackAndRecordsTheFailure) {
    StoreFixture f;
    auto store = f.open();
    store->writeValidator = [] { throw StoreError("disk full"); };
    store->mainContext().insert(PersistentFocusSession(session(kFirst)));
    EXPECT_THROW(store->save(), StoreError);
    EXPECT_EQ(f.count(DiagnosticEvent::storeWriteFailed), 1);
    EXPECT_TRUE(store->fetchRows<PersistentFocusSession>().empty());

    // A failed write does not block later ones.
    store->writeValidator = nullptr;
    store->mainContext().insert(PersistentFocusSession(session(kSecond)));
    store->save();
    EXPECT_EQ(storedSessions(f), 1);
    EXPECT_FALSE(store->readErrorMessage());
}

TEST(StoreGuards, ACommitThatFailsIsRolledBackByTheGuard) {
    StoreFixture f;
    auto store = f.open();
    bool refuse = true;
    // The check captures the flag by reference, so clearing it later lets commits through without
    // installing another check.
    store->mainContext().setCommitCheck([&] { return !refuse; });
    store->mainContext().insert(PersistentFocusSession(session(kFirst)));
    EXPECT_THROW(store->save(), StoreError);
    EXPECT_EQ(f.count(DiagnosticEvent::storeWriteFailed), 1);
    EXPECT_FALSE(store->mainContext().hasChanges());
    EXPECT_EQ(storedSessions(f), 0);

    refuse = false;
    store->mainContext().insert(PersistentFocusSession(session(kSecond)));
    store->save();
    auto rows = store->fetchRows<PersistentFocusSession>();
    ASSERT_EQ(rows.size(), 1u);
    // Had the refused row stayed staged, this save would have written it too and two rows would
    // come back.
    EXPECT_EQ(rows[0].id, UUID::fromString(kSecond));
}

TEST(StoreGuards, AFailingUpgradeAtOpeningIsRecordedAndOpeningGoesOn) {
    // The preferences save, the second of a new store, fails.
    {
        // Each block has its own fixture, so its folder and event counts start fresh.
        StoreFixture f;
        int saves = 0;
        WorldStoreEnvironment environment;
        environment.writeValidator = [&] {
            // Save 1 passes and leaves the four projects, save 2 throws, and later saves would
            // pass again.
            if (++saves == 2) throw StoreError("disk full");
        };
        auto store = f.open(std::move(environment));
        EXPECT_TRUE(store->forestPlacementMigrationFailed());
        EXPECT_EQ(f.count(DiagnosticEvent::placementMigrationFailed), 1);
        EXPECT_EQ(f.count(DiagnosticEvent::storeWriteFailed), 1);
        EXPECT_EQ(store->fetchRows<PersistentFocusProject>().size(), 4u);
        EXPECT_TRUE(store->fetchRows<PersistentAppPreferences>().empty());
        EXPECT_FALSE(store->readErrorMessage());
    }
    // A read that fails after seeding leaves an old preferences row as it was and blocks saves.
    {
        StoreFixture f;
        // The returned store is destroyed at the end of this statement, so it is closed before the
        // row is edited.
        f.open();
        f.database().exec("UPDATE PersistentAppPreferences SET forestProgressVersion = 0");
        int reads = 0;
        WorldStoreEnvironment environment;
        environment.readValidator = [&] {
            // Only the second read throws, so the fetch below can still look at the row, whose
            // version is still 0.
            if (++reads == 2) throw StoreError("damaged");
        };
        auto store = f.open(std::move(environment));
        EXPECT_TRUE(store->forestPlacementMigrationFailed());
        EXPECT_TRUE(store->readErrorMessage());
        EXPECT_EQ(f.count(DiagnosticEvent::storeReadFailed), 1);
        EXPECT_EQ(f.count(DiagnosticEvent::placementMigrationFailed), 1);
        EXPECT_EQ(store->fetchRows<PersistentAppPreferences>().at(0).forestProgressVersion, 0);
        // The test has staged nothing here, yet saving throws because of the read that failed
        // during opening.
        EXPECT_THROW(store->save(), WorldStoreReadError);
    }
    // A failed seeding fails opening.
    {
        StoreFixture f;
        WorldStoreEnvironment environment;
        // Unlike the first case, the very first save fails, so the error leaves the constructor
        // and no store is returned.
        environment.writeValidator = [] { throw StoreError("disk full"); };
        EXPECT_THROW(f.open(std::move(environment)), StoreError);
    }
}

} // namespace store_guards_test

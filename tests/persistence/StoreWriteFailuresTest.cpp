// A write that cannot happen — another program holds the file, the file is read-only, the disk is
// full — is a failed write: it is recorded, nothing of it stays staged, and the store keeps
// saving once the cause is gone. Only a file found damaged blocks saves.

#include "StoreFixture.h"
#include "StoreRecords.h"

#include "model/projects/FocusProject.h"
#include "model/world/WorldState.h"
#include "persistence/WorldStoreReadError.h"
#include "persistence/store/StoreError.h"
#include "support/InChildProcess.h"
#include "support/OtherProcessWriteLock.h"
#include "support/ScopedMount.h"

#include <SQLiteCpp/Transaction.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace store_write_failures_test {

using namespace orvane;
using namespace orvane::testing;

namespace {

WorldStoreEnvironment quickToGiveUp() {
    WorldStoreEnvironment environment;
    environment.busyTimeout = 0.05;
    return environment;
}

// What a failed write left behind, in one line a child process can send.
std::string aftermath(StoreFixture& f, WorldStore& store) {
    std::ostringstream out;
    out << "read error " << store.readErrorMessage().has_value() << ", write failures "
        << f.count(DiagnosticEvent::storeWriteFailed) << ", read failures " << f.count(DiagnosticEvent::storeReadFailed)
        << ", staged " << store.mainContext().hasChanges();
    return out.str();
}

std::string primaryCode(const StoreError& error) { return "code " + std::to_string(error.code() & 0xff); }

} // namespace

TEST(StoreWriteFailures, AFileLockedByAnotherProgramFailsTheWriteAndTheRetrySucceeds) {
    StoreFixture f;
    auto store = f.open(quickToGiveUp());
    FocusSession session = completedFocus(1, Date(1000));
    WorldObject tree = plantedTree(2, session, Date(2500));
    {
        OtherProcessWriteLock lock(f.storeFile());
        try {
            store->upsertSession(session);
            FAIL() << "the session was staged under another program's write";
        } catch (const StoreError& error) {
            EXPECT_EQ(primaryCode(error), "code 5"); // busy
            EXPECT_EQ(aftermath(f, *store), "read error 0, write failures 1, read failures 0, staged 0");
        }
        EXPECT_THROW(store->recordCompletedSession(session, tree), StoreError);
        EXPECT_EQ(f.count(DiagnosticEvent::storeWriteFailed), 2);
        EXPECT_FALSE(store->readErrorMessage());
    }
    // The other program is done: the same completion goes through.
    WorldState world = store->recordCompletedSession(session, tree);
    ASSERT_EQ(world.objects.size(), 1u);
    EXPECT_EQ(store->loadSessions().at(0).generatedObjectId, tree.id);
    EXPECT_EQ(f.count(DiagnosticEvent::storeReadFailed), 0);
}

TEST(StoreWriteFailures, AReadOnlyFileFailsEveryWriteWithoutBlockingReads) {
    StoreFixture f;
    f.open().reset();
    // An index as an earlier program made it: opening cannot bring it up to date, and opens all
    // the same.
    f.database().exec(R"(DROP INDEX "PersistentFocusSession_id";
                         CREATE INDEX "PersistentFocusSession_id" ON "PersistentFocusSession" ("id"))");
    // Another user may read the store but not write it; the folder lets it keep its journal.
    ::chmod(f.folder.path().c_str(), 0755);
    ::chmod(f.storeFolder().c_str(), 0777);
    ::chmod(f.storeFile().c_str(), 0444);
    std::string report = inChildProcess([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("cannot drop root");
        auto store = f.open();
        // Known from the opening on, with its cause, and not tried while it lasts.
        std::string known = store->writeProblem().value_or("nothing known") + " May write: " + (store->mayWrite() ? "yes" : "no") + ". ";
        FocusSession session = completedFocus(1, Date(1000));
        try {
            store->recordCompletedSession(session, plantedTree(2, session, Date(2500)));
            return std::string("written");
        } catch (const StoreError& error) {
            return known + primaryCode(error) + ", " + aftermath(f, *store) + ", projects " +
                   std::to_string(store->loadProjects(true).size()) + ". " + store->writeFailureCause(error).value_or("no cause");
        }
    });
    const std::string cause = "ORVANE has no permission to write " + f.storeFile().string() +
                              ". Once that is mended, quit and reopen ORVANE to save again.";
    EXPECT_EQ(report, cause + " May write: no. code 8, read error 0, write failures 1, read failures 0, staged 0, projects 4. " + cause);
}

// A store the engine cannot even open for want of write access (its journal cannot be made) is
// named with the file system's cause, not the engine's "unable to open database file".
TEST(StoreWriteFailures, AStoreThatCannotBeOpenedForWantOfWriteAccessNamesTheCause) {
    {
        SCOPED_TRACE("read-only file system");
        StoreFixture f;
        f.open().reset();
        std::string problem;
        auto readOnly = ScopedMount::readOnly(f.storeFolder(), &problem);
        if (!readOnly) {
            std::cout << "[  SKIPPED ] read-only file system: " << problem << "\n";
        } else {
            try {
                f.open();
                ADD_FAILURE() << "opened";
            } catch (const StoreError& error) {
                EXPECT_THAT(error.what(), ::testing::StartsWith("The local data in " + f.storeFile().string() + " cannot be opened: " +
                                                                f.storeFolder().string() + " is on a read-only file system ("));
            }
        }
    }
    {
        SCOPED_TRACE("a folder the person may only read");
        StoreFixture f;
        f.open().reset();
        ::chmod(f.folder.path().c_str(), 0755);
        ::chmod(f.storeFile().c_str(), 0666);
        ::chmod(f.storeFolder().c_str(), 0555);
        std::string report = inChildProcess([&] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("cannot drop root");
            try {
                f.open();
                return std::string("opened");
            } catch (const StoreError& error) {
                return std::string(error.what());
            }
        });
        ::chmod(f.storeFolder().c_str(), 0755);
        EXPECT_THAT(report, ::testing::StartsWith("The local data in " + f.storeFile().string() +
                                                  " cannot be opened: ORVANE has no permission to write in " + f.storeFolder().string() + " ("));
    }
}

TEST(StoreWriteFailures, AFullDiskWhileStagingFailsTheWriteAndTheRetrySucceeds) {
    StoreFixture f;
    f.open().reset();
    std::string report = inChildProcess([&] {
        auto store = f.open();
        // Files may not grow past a few pages more than they hold: a large session spills out of
        // the cache while it is staged and meets the limit there.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit original{};
        ::getrlimit(RLIMIT_FSIZE, &original);
        rlimit limited = original;
        limited.rlim_cur = 512 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        FocusSession large = completedFocus(1, Date(1000));
        large.focusIntention = std::string(16 << 20, 'x');
        std::string result;
        try {
            store->upsertSession(large);
            result = "staged";
        } catch (const StoreError& error) {
            int code = error.code() & 0xff;
            result = (code == SQLITE_FULL || code == SQLITE_IOERR ? std::string("full") : primaryCode(error)) + ", " +
                     aftermath(f, *store);
        }
        ::setrlimit(RLIMIT_FSIZE, &original);
        FocusSession session = completedFocus(3, Date(5000));
        store->recordCompletedSession(session, plantedTree(4, session, Date(6500)));
        return result + ", then saved " + std::to_string(store->loadSessions().size());
    });
    EXPECT_EQ(report, "full, read error 0, write failures 1, read failures 0, staged 0, then saved 1");
}

TEST(StoreWriteFailures, ADamagedFileFoundWhileStagingIsAFailedRead) {
    StoreFixture f;
    f.open().reset();
    {
        // Enough sessions that their id index has a page of its own, in the file itself.
        auto db = f.database();
        db.exec("PRAGMA journal_mode = DELETE");
        SQLite::Transaction transaction(db);
        for (int i = 0; i < 50; ++i)
            db.exec("INSERT INTO PersistentFocusSession (id, statusRawValue) VALUES ('" + numberedID(100 + i).string() +
                    "', 'completed')");
        transaction.commit();
    }
    auto pageSize = [&] {
        auto db = f.database();
        return db.execAndGet("PRAGMA page_size").getInt();
    }();
    auto rootPage = [&] {
        auto db = f.database();
        return db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'PersistentFocusSession_id'").getInt();
    }();
    {
        // That page is overwritten with noise; the file's header and schema stay intact.
        std::FILE* file = std::fopen(f.storeFile().c_str(), "r+b");
        ASSERT_TRUE(file);
        std::fseek(file, static_cast<long>(rootPage - 1) * pageSize, SEEK_SET);
        std::string noise(static_cast<std::size_t>(pageSize), '\xA5');
        std::fwrite(noise.data(), 1, noise.size(), file);
        std::fclose(file);
    }
    auto store = f.open(quickToGiveUp());
    EXPECT_THROW(store->upsertSession(completedFocus(1, Date(1000))), StoreError);
    EXPECT_TRUE(store->readErrorMessage());
    EXPECT_EQ(f.count(DiagnosticEvent::storeReadFailed), 1);
    EXPECT_THROW(store->save(), WorldStoreReadError);
}

} // namespace store_write_failures_test

// What the hang callback does on the watch thread: count the relaunch against its budget in the
// user defaults file, and start the new copy.

#include "app/services/MainThreadHangWatchdog.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace relaunch_test {

using namespace orvane;
using orvane::testing::TempDirectory;
using Plan = MainThreadHangWatchdog::RelaunchPlan;

namespace {

// A fixed moment in whole seconds: the offsets added to it below stay whole, so they survive being
// written as decimal text and read back, and can be compared with ==.
const platform::Date now = platform::Date::fromUnixSeconds(1'700'000'000);
const double t = now.unixSeconds();

// Holds one chosen thread inside fsync until released: a thread of the program stuck in the
// middle of a write of the user defaults, their lock held.
struct FsyncGate {
    // Guards the other fields. They are read inside fsync by whichever thread calls it, so each
    // change is made with this held.
    std::mutex mutex;
    std::condition_variable changed;
    // A default id matches no running thread, so nothing is held until a test stores one here.
    std::thread::id held;
    bool waiting = false;
    // Starts open, so the other tests' writes pass straight through.
    bool open = true;
} gate;

} // namespace

// Defined in the test program, this takes the place of the C library's fsync for the code under
// test. Only the held thread stops here; every other one goes on to the real system call.
extern "C" int fsync(int fd) {
    {
        // The lock ends with this block, before the system call, so a slow sync never keeps
        // another thread from the gate.
        std::unique_lock lock(gate.mutex);
        if (!gate.open && std::this_thread::get_id() == gate.held) {
            gate.waiting = true;
            gate.changed.notify_all();
            // Waiting releases the mutex, which lets the test thread see the waiting flag and
            // later open the gate.
            gate.changed.wait(lock, [] { return gate.open; });
        }
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

TEST(RelaunchBudget, AtMostThreeRelaunchesWithinFifteenMinutes) {
    struct Case {
        const char* name;
        std::string stored;  // the key's JSON value; empty: no key
        bool allowed;
        std::vector<double> after;
    };
    // Writes the history as JSON: times({-100, -200}) gives
    // "[1699999900.000000,1699999800.000000]". The text is longer than its opening bracket from
    // the second entry on, which is when a comma is due.
    auto times = [](std::initializer_list<double> offsets) {
        std::string text = "[";
        for (double o : offsets) text += (text.size() > 1 ? "," : "") + std::to_string(t + o);
        return text + "]";
    };
    // Entries 900 s old or older are dropped before counting. With offsets -900, -10 and -20 two
    // remain, so a third relaunch is allowed and t is appended; with -10, -20 and -30 three remain
    // and it is refused. An entry in the future counts like a recent one, and a history that is no
    // list of numbers counts as empty.
    const Case cases[] = {
        {"two recent", times({-100, -200}), true, {t - 100, t - 200, t}},
        {"three recent", times({-10, -20, -30}), false, {t - 10, t - 20, t - 30}},
        {"old ones drop out", times({-1000, -901}), true, {t}},
        {"exactly 900 s old drops out", times({-900, -10, -20}), true, {t - 10, t - 20, t}},
        {"future entries stay", times({50, -10}), true, {t + 50, t - 10, t}},
        {"no history", "", true, {t}},
        {"damaged history", "[1.5, \"soon\"]", true, {t}},
        {"not a list", "{\"a\": 1}", true, {t}},
    };
    for (const auto& c : cases) {
        TempDirectory folder;
        std::string before = "{\"appearance.theme\":\"cream\"" +
                             (c.stored.empty() ? "" : ",\"hangRecovery.relaunchTimes\":" + c.stored) + "}\n";
        auto file = folder.write("defaults.json", before);
        EXPECT_EQ(MainThreadHangWatchdog::consumeRelaunchBudget(now, Plan::make(file)), c.allowed) << c.name;
        // Opened after the budget was consumed, so it reads what reached the disk.
        platform::UserDefaults reread(file);
        if (c.allowed) {
            EXPECT_EQ(reread.doubleArray(MainThreadHangWatchdog::relaunchTimesKey), c.after) << c.name;
            EXPECT_EQ(reread.stringValue("appearance.theme"), "cream") << c.name;
        } else {
            EXPECT_EQ(platform::paths::readFile(file), before) << c.name << ": a refusal writes nothing";
        }
        // Holds for a refusal as well as for a completed write.
        EXPECT_FALSE(std::filesystem::exists(Plan::make(file).temporaryFile)) << c.name;
    }
}

TEST(RelaunchBudget, AMissingOrDamagedFileStartsTheHistory) {
    TempDirectory folder;
    // The test never creates this subfolder, so the budget has to make it along with the file.
    auto missing = folder / "Kestrune" / "defaults.json";
    EXPECT_TRUE(MainThreadHangWatchdog::consumeRelaunchBudget(now, Plan::make(missing)));
    EXPECT_EQ(platform::UserDefaults(missing).doubleArray(MainThreadHangWatchdog::relaunchTimesKey),
              std::vector<double>{t});
    // A damaged file is kept aside, as the user defaults keep it, not written over; what it held
    // whole is kept, as a launch keeps it.
    const std::string cut = "{\"appearance.theme\":\"dark\",\"personB\":4";
    // The text breaks off inside a number: the theme before it is complete and survives, while the
    // 4 might be only the first digit, so that key is dropped.
    auto damaged = folder.write("damaged.json", cut);
    EXPECT_TRUE(MainThreadHangWatchdog::consumeRelaunchBudget(now, Plan::make(damaged)));
    platform::UserDefaults written(damaged);
    EXPECT_EQ(written.doubleArray(MainThreadHangWatchdog::relaunchTimesKey), std::vector<double>{t});
    EXPECT_EQ(written.stringValue("appearance.theme"), "dark");
    EXPECT_FALSE(written.contains("personB"));
    EXPECT_EQ(platform::paths::readFile(folder / "damaged.json.damaged"), cut);
}

TEST(RelaunchBudget, AFileKeptElsewhereThroughALinkIsWrittenThere) {
    TempDirectory folder;
    auto target = folder.write("dotfiles/defaults.json", "{\"appearance.theme\":\"dark\"}\n");
    std::filesystem::create_directories(folder / "config");
    auto file = folder / "config" / "defaults.json";
    std::filesystem::create_symlink(target, file);
    EXPECT_TRUE(MainThreadHangWatchdog::consumeRelaunchBudget(now, Plan::make(file)));
    // Replacing the file at the link's own path would leave a plain file here and the target
    // unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    platform::UserDefaults written(target);
    EXPECT_EQ(written.stringValue("appearance.theme"), "dark");
    EXPECT_EQ(written.doubleArray(MainThreadHangWatchdog::relaunchTimesKey), std::vector<double>{t});
}

TEST(RelaunchBudget, AHistoryThatCannotBeWrittenAllowsNoRelaunch) {
    TempDirectory folder;
    auto file = folder.write("defaults.json", "{}\n");
    Plan plan = Plan::make(file);
    std::filesystem::create_directory(plan.temporaryFile);  // the write cannot go through it
    // A relaunch that cannot be recorded is refused, as uncounted ones would escape the limit.
    EXPECT_FALSE(MainThreadHangWatchdog::consumeRelaunchBudget(now, plan));
    EXPECT_EQ(platform::paths::readFile(file), "{}\n");
}

TEST(RelaunchBudget, IsWrittenWhileTheMainThreadHangsInsideTheUserDefaults) {
    TempDirectory folder;
    auto file = folder / "defaults.json";
    platform::UserDefaults defaults(file);
    // Written while the gate is open, so the theme is already on disk when the next write gets
    // stuck.
    defaults.set("appearance.theme", "dark");

    std::promise<std::thread::id> writerID;
    std::thread writer;
    {
        // Held from before the writer starts until the wait below, so the writer cannot record its
        // id before the gate is closed.
        std::unique_lock lock(gate.mutex);
        gate.open = false;
        writer = std::thread([&] {
            {
                std::lock_guard held(gate.mutex);
                gate.held = std::this_thread::get_id();
            }
            defaults.set("orvane.wallpaperHidden.v1", true);
        });
        // This relies on set() reaching fsync on the calling thread; otherwise the wait would
        // never end.
        gate.changed.wait(lock, [] { return gate.waiting; });  // stuck mid-write, the lock held
    }

    // Runs on a thread of its own, whose id is not the held one, so the budget's own fsync passes
    // the closed gate.
    auto budget = std::async(std::launch::async,
                             [&] { return MainThreadHangWatchdog::consumeRelaunchBudget(now, Plan::make(file)); });
    // Only a guard against hanging the whole test run if the budget ever took that lock.
    bool done = budget.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(done) << "the budget waited for the user defaults";
    // Calling get() on an unfinished budget would block here with the gate still closed.
    if (done) {
        EXPECT_TRUE(budget.get());
        // A second object reads the file, since the lock of the first is still held by the stuck
        // writer.
        platform::UserDefaults fresh(file);
        EXPECT_EQ(fresh.doubleArray(MainThreadHangWatchdog::relaunchTimesKey), std::vector<double>{t});
        EXPECT_EQ(fresh.stringValue("appearance.theme"), "dark");
    }
    {
        // The checks above are EXPECTs, so a failure still gets here; the gate must open before
        // the join, or the writer would never finish.
        std::lock_guard lock(gate.mutex);
        gate.open = true;
        gate.waiting = false;
    }
    gate.changed.notify_all();
    writer.join();
    // A future gives its result once, so this is only for a budget that had not finished in time.
    if (!done) budget.get();
}

TEST(Relaunch, ThePlanStartsThisProgramAgainAsRecovered) {
    auto plan = Plan::make("/tmp/orvane-test/defaults.json");
    EXPECT_EQ(plan.arguments,
              (std::vector<std::string>{platform::paths::executablePath().string(), "--recovered-from-hang"}));
    // Side by side, the two are on one filesystem, as replacing a file by rename requires.
    EXPECT_EQ(plan.temporaryFile.parent_path(), plan.defaultsFile.parent_path());
    EXPECT_NE(plan.temporaryFile, plan.defaultsFile);
    EXPECT_EQ(Plan::make().defaultsFile, platform::paths::configDirectory() / "defaults.json");
}

TEST(Relaunch, StartsTheNewCopyInASessionOfItsOwnWithNothingInherited) {
    TempDirectory folder;
    // A stand-in for the program that writes down what it was started with.
    auto standIn = folder.write("orvane-standin", "#!/bin/sh\n"
                                                  "exec 3>\"$(dirname \"$0\")/started\"\n"
                                                  "printf '%s\\n' \"$0\" \"$@\" >&3\n"
                                                  "awk '{print $6}' /proc/$$/stat >&3\n"
                                                  "fds=\"$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\"\n"
                                                  "printf '%s\\n' \"$fds\" >&3\n");
    // The script reports through descriptor 3, leaving 0, 1 and 2 as it received them. It reads
    // them by the shell's pid, because readlink's own output is a pipe. Field 6 of the stat line
    // is the session id.
    chmod(standIn.c_str(), 0700);
    Plan plan = Plan::make(folder / "defaults.json");
    // Only the program is swapped, so the flag after it is still the plan's own.
    plan.arguments[0] = standIn.string();

    std::string error;
    int pid = MainThreadHangWatchdog::spawnRelaunch(plan, &error);
    ASSERT_GT(pid, 0) << error;
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);  // the program never waits; the test reaps it
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto written = platform::paths::readFile(folder / "started");
    ASSERT_TRUE(written);
    // The session id equals the pid, so the new copy leads its own session, and its three standard
    // descriptors are all /dev/null.
    EXPECT_EQ(*written, standIn.string() + "\n--recovered-from-hang\n" + std::to_string(pid) +
                            "\n/dev/null\n/dev/null\n/dev/null\n");
    EXPECT_NE(getsid(0), pid);

    // A program that cannot be started is reported to the caller as -1, with its path in the error
    // text.
    plan.arguments[0] = (folder / "missing").string();
    EXPECT_EQ(MainThreadHangWatchdog::spawnRelaunch(plan, &error), -1);
    EXPECT_NE(error.find("missing"), std::string::npos);
}

} // namespace relaunch_test

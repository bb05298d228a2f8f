// The hang watchdog against a made-up machine: its uptime, the main thread's CPU time and whether
// a debugger is attached are the test's, and each pause of the watch thread moves the uptime on
// by the pause, so minutes of watching take no time. The main loop is a manual one that the test
// drains only where the main thread is meant to answer.

#include "app/services/MainThreadHangWatchdog.h"

#include "platform/foundation/Text.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

namespace hang_watchdog_test {

using namespace orvane;
using Hang = MainThreadHangWatchdog::Hang;

namespace {

constexpr double start = 1000;

struct Machine {
    double uptime = start;
    // The main thread's CPU time at an uptime; none: cannot be read.
    std::function<std::optional<double>(double)> cpu = [](double) { return 5.0; };
    std::function<bool(double)> traced = [](double) { return false; };
    // Called after each pause, on the watch thread.
    std::function<void()> afterPause;

    MainThreadHangWatchdog::Probes probes() {
        return {[this] { return uptime; }, [this] { return cpu(uptime); }, [this] { return traced(uptime); },
                [this](double seconds) {
                    uptime += seconds;
                    if (afterPause) afterPause();
                }};
    }
};

struct Report {
    Hang hang;
    double at = 0;  // the uptime when it was reported
};

// Watches a main thread that never answers, until the watchdog reports.
Report watch(Machine& machine) {
    platform::ManualRunLoop loop;
    MainThreadHangWatchdog watchdog(loop, MainThreadHangWatchdog::Configuration{}, machine.probes());
    std::promise<Report> reported;
    watchdog.onHang = [&](const Hang& hang) { reported.set_value({hang, machine.uptime}); };
    watchdog.start();
    return reported.get_future().get();
}

} // namespace

TEST(MainThreadHangWatchdog, ClassifiesAnUnfinishedTurnByTheMainThreadsWork) {
    struct Case {
        const char* name;
        std::function<std::optional<double>(double)> cpu;
        Hang expected;
    };
    const Case cases[] = {
        {"near idle: blocked at the first check with 20 s unanswered", [](double) { return 5.0; }, Hang::blocked(20)},
        {"computing without pause: busy at 180 s", [](double t) { return t - start; }, Hang::busy(180)},
        {"exactly 10 % of the time is not blocked", [](double t) { return 0.1 * (t - start); }, Hang::busy(180)},
        {"just under 10 % is", [](double t) { return 0.099 * (t - start); }, Hang::blocked(20)},
        {"no CPU figure: only the 180-second rule", [](double) -> std::optional<double> { return std::nullopt; },
         Hang::busy(180)},
    };
    for (const auto& c : cases) {
        Machine machine;
        machine.cpu = c.cpu;
        Report report = watch(machine);
        EXPECT_EQ(report.hang, c.expected) << c.name;
        EXPECT_EQ(report.at, start + c.expected.unansweredFor) << c.name;
    }
}

TEST(MainThreadHangWatchdog, NothingIsReportedWhileTracedAndTheStillUnfinishedTurnRightAfter) {
    Machine machine;
    machine.traced = [](double t) { return t < start + 250.5; };
    Report report = watch(machine);
    EXPECT_EQ(report.hang, Hang::busy(251));
}

TEST(MainThreadHangWatchdog, EachNewTurnIsMeasuredAfresh) {
    // The main loop turns for 100 s, then stops: the hang counts from its last turn.
    platform::ManualRunLoop loop;
    Machine machine;
    std::mutex mutex;
    std::condition_variable changed;
    bool drainWanted = false, reported = false;
    Report report;
    machine.afterPause = [&] {
        if (machine.uptime > start + 100) return;
        std::unique_lock lock(mutex);
        drainWanted = true;
        changed.notify_all();
        changed.wait(lock, [&] { return !drainWanted; });
    };
    MainThreadHangWatchdog watchdog(loop, MainThreadHangWatchdog::Configuration{}, machine.probes());
    watchdog.onHang = [&](const Hang& hang) {
        std::lock_guard lock(mutex);
        report = {hang, machine.uptime};
        reported = true;
        changed.notify_all();
    };
    watchdog.start();
    std::unique_lock lock(mutex);
    while (!reported) {
        changed.wait(lock, [&] { return drainWanted || reported; });
        if (drainWanted) {
            lock.unlock();
            loop.runUntilIdle();  // the main loop turns
            lock.lock();
            drainWanted = false;
            changed.notify_all();
        }
    }
    EXPECT_EQ(report.hang, Hang::blocked(20));
    EXPECT_EQ(report.at, start + 120);
    EXPECT_FALSE(watchdog.isRunning());
}

TEST(MainThreadHangWatchdog, StartingTwiceStartsOneThread) {
    platform::ManualRunLoop loop;
    MainThreadHangWatchdog watchdog(loop);
    watchdog.start();
    watchdog.start();
    EXPECT_TRUE(watchdog.isRunning());
    int named = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        named += name == MainThreadHangWatchdog::kernelThreadName;
    }
    EXPECT_EQ(named, 1);
}

// On the real clocks, with the limits scaled down: a main thread that waits is found blocked.
TEST(MainThreadHangWatchdog, FindsARealMainThreadThatWaits) {
    platform::MainRunLoop loop;
    MainThreadHangWatchdog watchdog(loop, {.blockedLimit = 0.2, .busyLimit = 60, .pollInterval = 0.02});
    std::promise<Hang> reported;
    watchdog.onHang = [&](const Hang& hang) { reported.set_value(hang); };
    watchdog.start();
    Hang hang = reported.get_future().get();  // the main thread waits here, using no CPU
    EXPECT_EQ(hang.kind, Hang::Kind::blocked);
    EXPECT_GE(hang.unansweredFor, 0.2);
}

// A modal loop (an alert, a menu) keeps the main loop turning: however long it stays open, it is
// no hang. The main loop is a real one; the watched time is the made-up machine's, and each pause
// waits until the main thread has run what was posted so far.
TEST(MainThreadHangWatchdog, ANestedLoopHeldOpenPastTheLimitsIsNoHang) {
    platform::MainRunLoop loop;
    Machine machine;
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false, released = false;
    machine.afterPause = [&] {
        std::unique_lock lock(mutex);
        if (closed) {
            // The alert is gone and the test is reading its results: watch no further until it ends.
            changed.wait(lock, [&] { return released; });
            return;
        }
        bool ran = false;
        const bool close = machine.uptime > start + 300;  // past the 20 s and 180 s limits
        loop.post([&, close] {
            std::lock_guard guard(mutex);
            ran = true;
            closed = closed || close;
            changed.notify_all();
        });
        changed.wait(lock, [&] { return ran; });
    };
    std::atomic<bool> hung{false};
    MainThreadHangWatchdog watchdog(loop, MainThreadHangWatchdog::Configuration{}, machine.probes());
    watchdog.onHang = [&](const Hang&) { hung = true; };
    watchdog.start();
    bool finished = false;
    loop.post([&] {
        loop.runUntil([&] {  // the alert's own loop
            std::lock_guard guard(mutex);
            return closed;
        });
        finished = true;
    });
    loop.runUntil([&] { return finished; });
    EXPECT_FALSE(hung);
    EXPECT_TRUE(watchdog.isRunning());
    {
        std::lock_guard guard(mutex);
        released = true;
    }
    changed.notify_all();
}

// A main loop waiting for its next event answers without being woken: however long it waits it is
// no hang, and the watch never wakes it (the one turn it makes is for the test's own task).
TEST(MainThreadHangWatchdog, AnIdleMainLoopIsNoHangAndIsNeverWokenByTheWatch) {
    platform::MainRunLoop loop;
    Machine machine;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false, released = false;
    machine.afterPause = [&] {
        std::unique_lock lock(mutex);
        if (done) {
            changed.wait(lock, [&] { return released; });  // the test reads its results
            return;
        }
        // Each check finds the main thread waiting, as an idle program's is.
        while (!loop.isWaiting()) std::this_thread::yield();
        if (machine.uptime > start + 300) {  // past the 20 s and 180 s limits
            done = true;
            loop.post([] {});
        }
    };
    std::atomic<bool> hung{false};
    MainThreadHangWatchdog watchdog(loop, MainThreadHangWatchdog::Configuration{}, machine.probes());
    watchdog.onHang = [&](const Hang&) { hung = true; };
    watchdog.start();
    for (;;) {
        loop.runOnce(-1);
        std::lock_guard lock(mutex);
        if (done) break;
    }
    EXPECT_FALSE(hung);
    EXPECT_EQ(loop.turnsBegun(), 1u);
    EXPECT_TRUE(watchdog.isRunning());
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
}

} // namespace hang_watchdog_test

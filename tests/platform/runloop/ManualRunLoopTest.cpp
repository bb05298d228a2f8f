/*
 * Checks a run loop driven by hand on a fake clock, where time moves only when a test moves it.
 * Advancing fires the timers that fall due on the way, while a sleep or a change of the wall clock
 * only shifts the clocks, and due timers wait for the next turn. Three clocks are told apart:
 * monotonic time ignores sleep, boot time counts it, and wall time can also be set. The last test
 * covers real waiting for other threads.
 */
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

using namespace orvane::platform;

TEST(ManualRunLoop, TimersFireInTimeOrderWithTheClockAtTheirDueTime) {
    ManualRunLoop loop;
    double start = loop.clock().monotonic();
    std::vector<std::pair<std::string, double>> fired;
    auto record = [&](std::string name) {
        // The name is copied because the parameter is gone by the time the timer fires.
        return [&, name] { fired.emplace_back(name, loop.clock().monotonic() - start); };
    };
    auto late = loop.oneShot(3, record("late"));
    auto early = loop.oneShot(1, record("early"));
    auto tieA = loop.oneShot(2, record("tieA"));
    auto tieB = loop.oneShot(2, record("tieB"));
    loop.advance(5);
    // Timers due at the same moment fire in the order they were scheduled.
    std::vector<std::pair<std::string, double>> expected{{"early", 1}, {"tieA", 2}, {"tieB", 2}, {"late", 3}};
    EXPECT_EQ(fired, expected);
    EXPECT_DOUBLE_EQ(loop.clock().monotonic() - start, 5);
}

TEST(ManualRunLoop, RepeatingTimerKeepsCadenceAndLateTimerSkipsMissedFirings) {
    ManualRunLoop loop;
    int count = 0;
    auto timer = loop.repeating(1, [&] { ++count; });
    loop.advance(3.5);
    EXPECT_EQ(count, 3);

    // The main thread was stalled: the clock moved 10 s without the loop running.
    loop.fakeClock().advance(10);
    // The clock stands at 13.5 and the firing due at 4 is overdue. Advancing by zero turns the
    // loop without moving time.
    loop.advance(0);
    EXPECT_EQ(count, 4) << "a late repeating timer fires once, not once per missed interval";
    loop.advance(1);
    EXPECT_EQ(count, 5);
}

TEST(ManualRunLoop, CancellingOrReschedulingInsideTheHandlerIsSafe) {
    ManualRunLoop loop;
    int ticks = 0;
    Timer timer;
    timer = loop.repeating(1, [&] {
        if (++ticks == 2) timer.cancel();
    });
    loop.advance(10);
    EXPECT_EQ(ticks, 2);

    int shots = 0;
    Timer again;
    again = loop.oneShot(1, [&] {
        // Assigning to the handle replaces the timer whose handler is running. The new timer only
        // counts, so the total stops at 2.
        if (++shots < 3) again = loop.oneShot(1, [&] { ++shots; });
    });
    loop.advance(10);
    EXPECT_EQ(shots, 2);

    int rescheduled = 0;
    Timer moved;
    moved = loop.repeating(1, [&] {
        ++rescheduled;
        // The firing at 1 moves the next one to 6, which advance(6) just reaches; that firing
        // moves the next to 11.
        moved.reschedule(5);
    });
    loop.advance(6);
    EXPECT_EQ(rescheduled, 2) << "fires at 1, then again 5 s later";
}

TEST(ManualRunLoop, DroppingTheHandleCancelsTheTimer) {
    ManualRunLoop loop;
    int fired = 0;
    {
        auto timer = loop.oneShot(1, [&] { ++fired; });
        EXPECT_TRUE(timer.isScheduled());
    }
    loop.advance(2);
    EXPECT_EQ(fired, 0);
}

TEST(ManualRunLoop, PostsRunInOrderAndFromOtherThreads) {
    ManualRunLoop loop;
    std::vector<int> order;
    loop.post([&] {
        order.push_back(1);
        // Posted while the queue is being run, so it goes behind the tasks already waiting,
        // including 4 from the joined worker.
        loop.post([&] { order.push_back(3); });
    });
    loop.post([&] { order.push_back(2); });
    std::thread worker([&] { loop.post([&] { order.push_back(4); }); });
    worker.join();
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
}

TEST(ManualRunLoop, WallTimerFollowsTheWallClockNotTheMonotonicOne) {
    ManualRunLoop loop;
    Date start = loop.clock().now();
    int fired = 0;
    auto timer = loop.atWallTime(start + 3600, [&] { ++fired; });

    loop.setNow(start - 7200);  // the clock was set back two hours
    // The wall clock now reads an hour before the start, two hours short of the trigger, although
    // 3600 s have passed.
    loop.advance(3600);
    EXPECT_EQ(fired, 0);

    // Three hours more bring the wall clock to two hours after the start, an hour past the
    // trigger.
    loop.sleep(3 * 3600);  // slept past the trigger
    EXPECT_EQ(fired, 0) << "nothing fires during the jump itself";
    loop.advance(0);
    EXPECT_EQ(fired, 1);
}

TEST(ManualRunLoop, SleepMovesWallAndBootTimeButNotMonotonic) {
    ManualRunLoop loop;
    auto& clock = loop.fakeClock();
    double mono = clock.monotonic(), boot = clock.boot();
    Date wall = clock.now();
    int fired = 0;
    auto timer = loop.oneShot(60, [&] { ++fired; });
    loop.sleep(600);
    EXPECT_EQ(clock.monotonic(), mono);
    EXPECT_EQ(clock.boot(), boot + 600);
    EXPECT_EQ(clock.now(), wall + 600);
    loop.advance(0);
    EXPECT_EQ(fired, 0) << "monotonic timers do not count sleep";
}

TEST(ManualRunLoop, BootClockTimersCountSleep) {
    ManualRunLoop loop;
    std::vector<std::string> fired;
    auto counted = loop.oneShotOnBootClock(10, [&] { fired.push_back("boot"); });
    auto waking = loop.oneShot(10, [&] { fired.push_back("monotonic"); });
    loop.advance(4);
    // Boot time is now 4 + 6 = 10 s on, monotonic time only 4 s, so just the boot timer is due on
    // the next turn.
    loop.sleep(6);
    EXPECT_TRUE(fired.empty()) << "nothing fires during the sleep itself";
    loop.advance(0);
    EXPECT_EQ(fired, std::vector<std::string>{"boot"});
    EXPECT_FALSE(counted.isScheduled());
    loop.advance(6);
    EXPECT_EQ(fired, (std::vector<std::string>{"boot", "monotonic"}));

    // Without sleep it fires at its delay; rescheduling counts from now on the boot clock; a
    // dropped or cancelled one never fires.
    fired.clear();
    auto later = loop.oneShotOnBootClock(1, [&] { fired.push_back("later"); });
    loop.advance(0.5);
    // Called at 0.5, so the timer is now due at 2.5 instead of 1; the next advance stops at 2.4.
    later.reschedule(2);
    loop.advance(1.9);
    EXPECT_TRUE(fired.empty());
    loop.advance(0.1);
    EXPECT_EQ(fired, std::vector<std::string>{"later"});
    auto cancelled = loop.oneShotOnBootClock(1, [&] { fired.push_back("cancelled"); });
    cancelled.cancel();
    { auto dropped = loop.oneShotOnBootClock(1, [&] { fired.push_back("dropped"); }); }
    loop.sleep(5);
    loop.advance(5);
    EXPECT_EQ(fired, std::vector<std::string>{"later"});
}

TEST(ManualRunLoop, RunUntilAdvancesToTheNextTimer) {
    ManualRunLoop loop;
    bool done = false;
    auto timer = loop.oneShot(30, [&] { done = true; });
    EXPECT_TRUE(loop.runUntil([&] { return done; }));
    bool never = false;
    // The only timer has fired, so nothing can make the condition true, and runUntil returns false
    // instead of waiting.
    EXPECT_FALSE(loop.runUntil([&] { return never; }));
}

// A test that waits for another thread sleeps until that thread's post, or a byte on a watched
// descriptor, wakes it (a lost wake-up would keep it asleep for the whole limit, and CTest ends
// it); the clock stays where it was and nothing runs until the loop is turned.
TEST(ManualRunLoop, WaitingForWorkEndsWithAPostOrAReadyDescriptor) {
    ManualRunLoop loop;
    const double start = loop.clock().monotonic();
    EXPECT_FALSE(loop.waitForWork(0)) << "nothing to do";
    constexpr double aDay = 86400;

    bool ran = false;
    std::thread poster([&] {
        // Posted once the loop sleeps: the post itself must wake it.
        while (!loop.isWaitingForWork()) std::this_thread::yield();
        loop.post([&] { ran = true; });
    });
    EXPECT_TRUE(loop.waitForWork(aDay));
    poster.join();
    EXPECT_FALSE(ran);
    loop.runUntilIdle();
    EXPECT_TRUE(ran);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    int heard = 0;
    auto watch = loop.watch(ends[0], POLLIN, [&](short) {
        char byte;
        // Reading the byte empties the pipe. Left there, it would keep the descriptor ready and
        // the later waitForWork(0) would not return false.
        heard += int(::read(ends[0], &byte, 1));
    });
    std::thread writer([&] {
        while (!loop.isWaitingForWork()) std::this_thread::yield();
        [[maybe_unused]] auto written = ::write(ends[1], "x", 1);
    });
    EXPECT_TRUE(loop.waitForWork(aDay));
    writer.join();
    loop.runUntilIdle();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(loop.waitForWork(0));
    EXPECT_EQ(loop.clock().monotonic(), start);
    // The watch ends before the descriptors are closed, so the loop does not keep polling a closed
    // one.
    watch.cancel();
    ::close(ends[0]);
    ::close(ends[1]);
}

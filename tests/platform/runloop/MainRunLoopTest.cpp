#include "platform/runloop/MainRunLoop.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace orvane::platform;

// The real loop against a fake clock: deadlines come from the clock, so a timer that is already
// due fires on the next turn without waiting.
TEST(MainRunLoop, FiresDueTimersPostsAndWatches) {
    FakeClock clock;
    MainRunLoop loop(clock);
    int fired = 0;
    auto timer = loop.oneShot(5, [&] { ++fired; });
    loop.runOnce(0);
    EXPECT_EQ(fired, 0);
    clock.advance(5);
    loop.runOnce(0);
    EXPECT_EQ(fired, 1);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    short seen = 0;
    auto watch = loop.watch(fds[0], POLLIN, [&](short revents) {
        seen = revents;
        char c;
        [[maybe_unused]] auto n = read(fds[0], &c, 1);
    });
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    loop.runOnce(0);
    EXPECT_TRUE(seen & POLLIN);
    close(fds[0]);
    close(fds[1]);
}

TEST(MainRunLoop, BootClockTimerFiresOnTheFirstTurnAfterASleepPastIt) {
    FakeClock clock;
    MainRunLoop loop(clock);
    int fired = 0;
    auto timer = loop.oneShotOnBootClock(5, [&] { ++fired; });
    loop.runOnce(0);
    clock.sleep(4);
    loop.runOnce(0);
    EXPECT_EQ(fired, 0);
    clock.sleep(1);
    loop.runOnce(0);
    EXPECT_EQ(fired, 1);
}

TEST(MainRunLoop, PostFromAnotherThreadWakesASleepingLoop) {
    MainRunLoop loop;
    bool ran = false;
    std::thread worker([&] { loop.post([&] { ran = true; loop.quit(); }); });
    loop.run();
    worker.join();
    EXPECT_TRUE(ran);
}

TEST(MainRunLoop, NestedLoopKeepsPostsRunning) {
    MainRunLoop loop;
    int step = 0;
    loop.post([&] { step = 1; });
    EXPECT_TRUE(loop.runUntil([&] { return step == 1; }));
}

// A task that opens a modal loop must not hold back the tasks already queued behind it: the modal
// loop runs them, in order, and the outer drain does not run them a second time.
TEST(MainRunLoop, AModalLoopRunsTheTasksQueuedBehindTheOneThatOpenedIt) {
    MainRunLoop loop;
    std::vector<int> order;
    bool answered = false;
    loop.post([&] {
        order.push_back(1);
        EXPECT_TRUE(loop.runUntil([&] { return answered; }));
        order.push_back(4);
    });
    loop.post([&] { order.push_back(2); });
    loop.post([&] {
        order.push_back(3);
        answered = true;
    });
    EXPECT_TRUE(loop.runUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

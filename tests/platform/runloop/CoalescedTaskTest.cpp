#include "platform/runloop/CoalescedTask.h"
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace coalesced_task_test {

using namespace orvane::platform;

// However many requests come in a turn, from whichever thread, the task runs once, on the loop. A
// storm of requests costs fewer and fewer runs, the last one after the storm; requests at a
// person's pace, or after a quiet spell, run within the shortest spacing.
TEST(CoalescedTask, RunsOnceATurnAndEverMoreRarelyWhileAStormLasts) {
    ManualRunLoop loop;
    std::vector<double> runs;
    auto task = std::make_unique<CoalescedTask>(loop, [&] { runs.push_back(loop.clock().monotonic()); }, 0.1, 2);
    double start = loop.clock().monotonic();

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) task->request();
        });
    for (auto& t : threads) t.join();
    task->request();
    EXPECT_TRUE(runs.empty());
    loop.runUntilIdle();
    EXPECT_EQ(runs, std::vector<double>{start});

    // A storm: a request every millisecond for ten seconds. The gaps grow to two seconds.
    for (int ms = 1; ms <= 10000; ++ms) {
        task->request();
        loop.advance(0.001);
    }
    loop.advance(3);
    ASSERT_GE(runs.size(), 8u);
    EXPECT_LE(runs.size(), 12u);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        double gap = runs[i] - runs[i - 1];
        EXPECT_GE(gap, 0.1 - 1e-9) << i;
        EXPECT_LE(gap, 2 + 1e-9) << i;
        if (i >= 2) {
            EXPECT_GE(gap, std::min(2.0, runs[i - 1] - runs[i - 2]) - 1e-9) << i;
        }
    }
    EXPECT_GE(runs.back(), start + 9.99);

    // At a person's pace, a request every 150 ms: each runs within the shortest spacing.
    runs.clear();
    for (int i = 0; i < 10; ++i) {
        double asked = loop.clock().monotonic();
        task->request();
        loop.advance(0.15);
        ASSERT_EQ(runs.size(), std::size_t(i + 1));
        EXPECT_LE(runs.back() - asked, 0.1 + 1e-9) << i;
    }

    // After a quiet spell, a single request runs on the next turn.
    runs.clear();
    loop.advance(5);
    task->request();
    loop.runUntilIdle();
    EXPECT_EQ(runs.size(), 1u);

    // Asked for and then gone: nothing runs.
    runs.clear();
    task->request();
    loop.advance(0.01);
    task->request();
    task.reset();
    loop.advance(1);
    EXPECT_TRUE(runs.empty());
}

} // namespace coalesced_task_test

#include "platform/runloop/CoalescedTask.h"
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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

// A desktop portal tells each switch of the colour scheme four times, 20 to 90 ms apart: GNOME's key
// as a string (which asks for nothing), then the common key as a number, once from each of its two
// backends. Switch after switch, at every spacing of such bursts (a new switch as soon as the last
// one showed, or a little later), and with a switch's first signal heard while an apply is reading
// what came before, every switch's value is applied within two seconds of its last signal, and
// nothing later takes an older value back.
TEST(CoalescedTask, APortalsBurstsOfSignalsNeverLoseTheirLastValue) {
    struct Burst {
        double gaps[3];         // between the four signals, in seconds
        bool firstWhileApplying;
    };
    const Burst bursts[] = {
        {{0.02, 0.02, 0.02}, false}, {{0.02, 0.09, 0.02}, false}, {{0.09, 0.09, 0.09}, false},
        {{0.05, 0.03, 0.05}, false}, {{0.03, 0.07, 0.09}, false}, {{0.02, 0.05, 0.02}, true},
        {{0.09, 0.02, 0.09}, true},  {{0.05, 0.09, 0.03}, true},
    };
    const double pauses[] = {0, 0.001, 0.02, 0.05, 0.099, 0.1, 0.101, 0.15, 0.3};
    for (const Burst& burst : bursts) {
        for (double pause : pauses) {
            ManualRunLoop loop;
            int reported = 0, applied = 0;
            std::function<void()> duringApply;
            std::unique_ptr<CoalescedTask> task;
            task = std::make_unique<CoalescedTask>(loop, [&] {
                applied = reported;
                // A signal that arrives on the bus's thread just after the apply read.
                if (auto signal = std::exchange(duringApply, nullptr)) signal();
            }, 0.1, 2);
            for (int value = 1; value <= 30; ++value) {
                std::string where = "switch " + std::to_string(value) + " after a pause of " + std::to_string(pause) +
                                    " s, gaps " + std::to_string(burst.gaps[0]) + " " + std::to_string(burst.gaps[1]) + " " +
                                    std::to_string(burst.gaps[2]) + (burst.firstWhileApplying ? ", the first while applying" : "");
                auto signal = [&, value] {
                    reported = value;
                    task->request();
                };
                // GNOME's key, then the common key: heard while an apply runs, where one comes first.
                if (burst.firstWhileApplying) duringApply = signal;
                loop.advance(burst.gaps[0]);
                if (std::exchange(duringApply, nullptr)) signal();
                loop.advance(burst.gaps[1]);  // GNOME's key again
                loop.advance(burst.gaps[2]);
                signal();
                double last = loop.clock().monotonic();
                while (applied != value && loop.clock().monotonic() - last < 2) loop.advance(0.001);
                ASSERT_EQ(applied, value) << where;
                loop.advance(pause);
                ASSERT_EQ(applied, value) << where;
            }
            loop.advance(3);
            ASSERT_EQ(applied, 30);
        }
    }
}

} // namespace coalesced_task_test

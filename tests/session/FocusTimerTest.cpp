/*
 * Drives FocusTimer through start, pause, resume, cancel and restore on a hand-moved clock, and
 * checks the session it hands back, the order of its callbacks and the diagnostics it records. The
 * fixture logs both callbacks in one list, so a test can tell that a change was announced before a
 * completion. Time passes just when a test advances or sleeps the loop, which makes exact
 * comparisons of dates and durations possible. A last test checks the whole-second value that
 * FocusClockState publishes.
 */
#include "session/FocusClockState.h"
#include "session/FocusTimer.h"

#include "EngineClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::EngineClock;
using testing::pausedSession;
using testing::runningSession;

// The timer reads its time from the engine and holds pointers into it, so the engine has to be
// declared first and outlive it.
struct TimerFixture : ::testing::Test {
    EngineClock engine;
    FocusTimer timer{[this] { return engine.now(); }, &engine.loop, &engine.diagnostics};
    std::vector<std::string> calls;
    std::vector<FocusSession> completed;

    TimerFixture() {
        timer.onChanged = [this] { calls.push_back("changed"); };
        // The session is copied, because the timer has no active session left by the time the test
        // looks at it.
        timer.onCompleted = [this](const FocusSession& s) {
            calls.push_back("completed");
            completed.push_back(s);
        };
    }

    // Starts a session the way the controller does: assign, refresh, tick.
    void start(const FocusSession& session) {
        timer.activeSession = session;
        timer.update(engine.now(), false);
        timer.startTicker();
    }
};

// A late tick must not lengthen the session. It was due to end at 10:25, 1500 seconds after 10:00,
// and is noticed 75 minutes later, yet both its end date and its duration stay those of the plan.
TEST_F(TimerFixture, OverdueCompletionIsDatedAtTheExpectedEnd) {
    Date t0 = engine.now();
    start(runningSession(t0, 1500));
    engine.loop.advance(10);
    // The machine sleeps past the end; the first tick after waking comes at 11:40.
    engine.loop.sleep(6000 - 10 - 1);
    // The 10 seconds already run and this last one are taken off the sleep, so the clock stands
    // exactly 6000 seconds after the start when the tick comes.
    engine.loop.advance(1);

    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].endedAt, t0 + 1500);
    EXPECT_DOUBLE_EQ(completed[0].actualDurationSeconds, 1500);
    EXPECT_EQ(completed[0].status, SessionStatus::completed);
    EXPECT_FALSE(completed[0].lastStartedAt);
    EXPECT_FALSE(timer.activeSession);
    EXPECT_DOUBLE_EQ(timer.progress(), 1);
    EXPECT_DOUBLE_EQ(timer.remainingSeconds(), 0);
    EXPECT_FALSE(timer.hasTicker());
    // The change is announced before the completion, so a completion handler runs when the
    // observers of the timer have already been told.
    EXPECT_EQ(calls.back(), "completed");
    EXPECT_EQ(calls[calls.size() - 2], "changed");
    EXPECT_EQ(engine.count(DiagnosticEvent::sessionCompleted), 1);
}

// Progress follows the runtime, while the remaining and actual seconds are counted in the planned
// length. Here 1500 planned seconds pass in 60 real ones, 25 for each: after 30 seconds half is
// done and 750 are shown as left, and the session ends at 60 with 1500 credited.
TEST_F(TimerFixture, ShortRuntimeRunsTheNominalLengthFaster) {
    Date t0 = engine.now();
    start(runningSession(t0, 1500, 60));
    engine.loop.advance(30);
    EXPECT_DOUBLE_EQ(timer.progress(), 0.5);
    EXPECT_DOUBLE_EQ(timer.remainingSeconds(), 750);
    EXPECT_TRUE(completed.empty());

    engine.loop.advance(30);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].endedAt, t0 + 60);
    EXPECT_DOUBLE_EQ(completed[0].actualDurationSeconds, 1500);
}

// The pause freezes 600 elapsed seconds and the following hour adds nothing, so 900 are left and
// the new end is counted from the resume. Stepping to 899 and then one more pins the completion to
// that exact second.
TEST_F(TimerFixture, PauseAndResumeMoveTheEnd) {
    Date t0 = engine.now();
    start(runningSession(t0, 1500));
    engine.loop.advance(600);
    timer.pause(engine.now());
    EXPECT_EQ(timer.activeSession->status, SessionStatus::paused);
    EXPECT_DOUBLE_EQ(timer.activeSession->actualDurationSeconds, 600);
    EXPECT_FALSE(timer.hasTicker());

    engine.loop.advance(3600);
    EXPECT_DOUBLE_EQ(timer.remainingSeconds(), 900);
    Date resumedAt = engine.now();
    timer.resume(resumedAt);
    EXPECT_EQ(timer.activeSession->expectedEndDate(), resumedAt + 900);
    engine.loop.advance(899);
    EXPECT_TRUE(completed.empty());
    engine.loop.advance(1);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].endedAt, resumedAt + 900);
    EXPECT_DOUBLE_EQ(completed[0].actualDurationSeconds, 1500);
}

// A second pause is still recorded, but the 100 seconds spent paused are not added: the elapsed
// time stays at 100 rather than growing to 200.
TEST_F(TimerFixture, PausingTwiceRecordsTwiceAndKeepsTheElapsedTime) {
    start(runningSession(engine.now(), 1500));
    engine.loop.advance(100);
    timer.pause(engine.now());
    engine.loop.advance(100);
    timer.pause(engine.now());
    EXPECT_DOUBLE_EQ(timer.activeSession->actualDurationSeconds, 100);
    EXPECT_EQ(engine.count(DiagnosticEvent::sessionPaused), 2);
}

// The session began an hour ago and was over after 25 minutes, so restore() itself completes it
// without waiting for the loop to advance. The restoration is recorded first, and the end is dated
// 1500 seconds after the start, not at the restore.
TEST_F(TimerFixture, RestoringAnOverdueSessionCompletesItAtOnce) {
    Date t0 = engine.now() - 3600;
    timer.restore(runningSession(t0, 1500), engine.now());

    EXPECT_EQ(engine.events(), (std::vector{DiagnosticEvent::sessionRestored, DiagnosticEvent::sessionCompleted}));
    EXPECT_EQ(calls, (std::vector<std::string>{"changed", "completed"}));
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].endedAt, t0 + 1500);
    EXPECT_FALSE(timer.hasTicker());
}

// The session started a day ago, but a paused one is measured by its stored 600 seconds: 600 of
// 1500 gives 0.4, with 900 left.
TEST_F(TimerFixture, RestoringAPausedSessionKeepsItsElapsedTimeWithoutTicking) {
    timer.restore(pausedSession(engine.now() - 86400, 1500, 600), engine.now());
    EXPECT_FALSE(timer.hasTicker());
    EXPECT_DOUBLE_EQ(timer.progress(), 0.4);
    EXPECT_DOUBLE_EQ(timer.remainingSeconds(), 900);
    EXPECT_EQ(calls, std::vector<std::string>{"changed"});
}

TEST_F(TimerFixture, RestoringAFinishedSessionLeavesTheTimerIdleAndRecordsNothing) {
    for (auto status : {SessionStatus::completed, SessionStatus::cancelled}) {
        auto s = runningSession(engine.now(), 1500);
        s.status = status;
        timer.restore(s, engine.now());
        EXPECT_FALSE(timer.activeSession);
        EXPECT_DOUBLE_EQ(timer.progress(), 0);
    }
    EXPECT_TRUE(engine.events().empty());
    // One callback for each of the two restores, although nothing was recorded.
    EXPECT_EQ(calls.size(), 2u);
}

// The 50 seconds after the pause are not counted, so 300 remain, while the end date is the moment
// of the cancel. With no session left, a second cancel returns nothing.
TEST_F(TimerFixture, CancellingAPausedSessionKeepsItsElapsedTimeAndNeverCompletes) {
    start(runningSession(engine.now(), 1500));
    engine.loop.advance(300);
    timer.pause(engine.now());
    engine.loop.advance(50);
    auto cancelled = timer.cancel(engine.now());
    ASSERT_TRUE(cancelled);
    EXPECT_DOUBLE_EQ(cancelled->actualDurationSeconds, 300);
    EXPECT_EQ(cancelled->endedAt, engine.now());
    EXPECT_EQ(cancelled->status, SessionStatus::cancelled);
    EXPECT_TRUE(completed.empty());
    EXPECT_FALSE(timer.cancel(engine.now()));
}

TEST_F(TimerFixture, ATickThatChangesNothingIsSilent) {
    timer.restore(pausedSession(engine.now(), 1500, 10), engine.now());
    // The restore has announced its own change, which must be cleared before the silence of the
    // ticks can be checked.
    calls.clear();
    timer.tick(engine.now() + 100);
    timer.update(engine.now() + 200, false);
    EXPECT_TRUE(calls.empty());
}

// An infinite or NaN length would otherwise spread through every later sum and comparison, and a
// comparison with NaN is false, so an end could not be reached.
TEST_F(TimerFixture, DamagedStoredLengthsAreCountedAsSaneOnes) {
    auto s = runningSession(engine.now(), std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN());
    s.actualDurationSeconds = std::numeric_limits<double>::quiet_NaN();
    timer.restore(s, engine.now());
    ASSERT_TRUE(timer.activeSession);
    EXPECT_TRUE(std::isfinite(timer.remainingSeconds()));
    // The infinite length is held to a day; the NaN runtime to one second, so the session is over
    // at the next tick rather than never.
    engine.loop.advance(1);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_TRUE(std::isfinite(completed[0].actualDurationSeconds));
}

// Rounding up keeps 1 on show until the time is really over: 0.2 gives 1, and 0 or less gives 0.
// NaN also counts as 0, and infinity is held to a limit that fits the integer.
TEST(FocusClockState, PublishesWholeSecondsRoundedUpOnlyWhenTheyChange) {
    FocusClockState clock;
    int publications = 0;
    auto subscription = clock.remainingWholeSeconds.observe([&](const std::int64_t&) { ++publications; });
    struct Case { double remaining; std::int64_t shown; };
    for (auto c : {Case{299.2, 300}, Case{299.9, 300}, Case{0.2, 1}, Case{0, 0}, Case{-3, 0},
                   Case{std::numeric_limits<double>::quiet_NaN(), 0},
                   Case{std::numeric_limits<double>::infinity(), 1000000000000000}}) {
        clock.update(c.remaining);
        EXPECT_EQ(clock.remainingWholeSeconds.get(), c.shown) << c.remaining;
    }
    // The changes are to 300, 1, 0 and the upper limit. Repeats such as 299.9 after 299.2 publish
    // nothing, and neither does subscribing.
    EXPECT_EQ(publications, 4);
}

} // namespace
} // namespace orvane

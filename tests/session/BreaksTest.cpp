/*
 * Drives a controller over a real temporary store and a hand-moved clock through what surrounds a
 * focus session: the offered break, the countdown and repeated alarm that may follow it, and the
 * chimes during the focus. A test saves settings, runs a focus to its end and then reads the
 * controller's observables and the counters of the recording feedback. Time moves only when a test
 * advances the loop or its clock, and a write failure set through the fixture reaches the
 * controller as a failed save.
 */
#include "ControllerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

struct Breaks : testing::ControllerFixture {
    // Leaves the clock half a second past the end of a one-minute focus, because
    // finishActiveSession advances by the remaining time plus 0.5. The settings come by value, so
    // the forced length does not reach the caller's copy.
    void completeOneFocus(PomodoroSettings settings) {
        // A controller that is already up is reused: launching again would replace it, and
        // observers or references a test took before the call would belong to the old one.
        auto& c = controller ? *controller : launch();
        settings.focusMinutes = 1;
        c.saveTimerSettings(settings);
        c.startFocus();
        finishActiveSession();
    }
};

TEST_F(Breaks, TheCountdownCountsFiveToOneAndStartsTheBreak) {
    PomodoroSettings settings;
    settings.autoStartBreak = true;
    settings.nagAlarmEnabled = true;   // never sounds together with the countdown
    // Launched before the observer is attached, since c() dereferences the controller and
    // completeOneFocus then keeps this same one.
    launch();
    std::vector<std::string> statuses;
    auto watch = c().statusText().observe([&](const std::string& s) { statuses.push_back(s); });
    completeOneFocus(settings);

    // The focus ended half a second ago; the last second of the countdown is still to come.
    engine.loop.advance(4);
    // Earlier statuses of the focus are recorded too, so only the last five are compared; the size
    // check keeps end() - 5 inside the vector.
    ASSERT_GE(statuses.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(statuses.end() - 5, statuses.end()),
              (std::vector<std::string>{"Short Break starts in 5s", "Short Break starts in 4s", "Short Break starts in 3s",
                                        "Short Break starts in 2s", "Short Break starts in 1s"}));
    EXPECT_FALSE(c().activeSession().get());
    // The countdown stands at 0.5 + 4 = 4.5 seconds here; 0.6 more makes 5.1 and passes its end.
    engine.loop.advance(0.6);
    ASSERT_TRUE(c().activeSession().get());
    EXPECT_EQ(active().kind, SessionKind::shortBreak);
    EXPECT_EQ(c().statusText().get(), "Short Break running");
    EXPECT_FALSE(c().pendingBreakKind().get());
    EXPECT_FALSE(c().isNagAlarmActive().get());
    EXPECT_EQ(feedback->nagCount, 0);
}

TEST_F(Breaks, TheRepeatedAlarmSoundsItsCountAtItsIntervalThenStops) {
    PomodoroSettings settings;
    settings.nagAlarmEnabled = true;
    settings.nagAlarmRepeatCount = 3;
    settings.nagAlarmIntervalSeconds = 15;
    completeOneFocus(settings);
    EXPECT_TRUE(c().isNagAlarmActive().get());
    // The first repeat comes one full interval after the completion, not with it.
    EXPECT_EQ(feedback->nagCount, 0);   // the completion sound has just played

    std::vector<int> counts;
    // The samples fall half a second after each interval, at 15.5, 30.5, 45.5 and 60.5 seconds.
    // Three alarms are used up by the third sample, so the fourth repeats the 3.
    for (int second = 0; second < 60; second += 15) {
        engine.loop.advance(15);
        counts.push_back(feedback->nagCount);
    }
    EXPECT_EQ(counts, (std::vector{1, 2, 3, 3}));
    EXPECT_FALSE(c().isNagAlarmActive().get());
    engine.loop.advance(600);
    EXPECT_EQ(feedback->nagCount, 3);
}

TEST_F(Breaks, StartingOrSkippingTheBreakSilencesTheAlarm) {
    PomodoroSettings settings;
    settings.nagAlarmEnabled = true;
    completeOneFocus(settings);
    c().skipBreak();
    EXPECT_FALSE(c().isNagAlarmActive().get());
    EXPECT_FALSE(c().pendingBreakKind().get());
    EXPECT_EQ(c().statusText().get(), "Ready to focus");
    // Ten minutes without an alarm show that the skip ended the repeats themselves and not just
    // the active flag.
    engine.loop.advance(600);
    EXPECT_EQ(feedback->nagCount, 0);
}

TEST_F(Breaks, ALongBreakRunsInTheFirstWorldWithoutAProject) {
    testing::ControllerFixture::registry = nullptr;
    auto& c = launch();
    c.setFocusMinutes(1);
    // Starts from the controller's current settings so that the one-minute focus set above
    // survives the save; a default PomodoroSettings would overwrite it.
    PomodoroSettings settings = c.settings().get();
    // With an interval of 1 the very first completed focus earns the long break.
    settings.longBreakInterval = 1;
    c.saveTimerSettings(settings);
    c.startFocus();
    finishActiveSession();
    ASSERT_EQ(c.pendingBreakKind().get(), SessionKind::longBreak);
    c.startBreak();
    EXPECT_EQ(active().kind, SessionKind::longBreak);
    EXPECT_DOUBLE_EQ(active().plannedDurationSeconds, 900);
    EXPECT_EQ(active().worldID, "tannewyk");
    EXPECT_FALSE(active().projectId);
    EXPECT_EQ(c.statusText().get(), "Long Break running");
    // A break never chimes and has no tree preview.
    auto state = c.wallpaperRenderState();
    EXPECT_FALSE(state.preview);
    EXPECT_FALSE(state.isFocusActive);
    EXPECT_TRUE(state.isRenderingThrottled);
}

TEST_F(Breaks, SleepDuringACountdownShowsTheBreakReady) {
    PomodoroSettings settings;
    settings.autoStartBreak = true;
    settings.longBreakInterval = 1;
    completeOneFocus(settings);
    // Only half a second of the five-second countdown has run. Sleep drops the countdown but keeps
    // the offer, and the ten seconds advanced below would have started the break had it still been
    // counting.
    c().pauseForSleep();
    EXPECT_FALSE(c().autoStartCountdown().get());
    EXPECT_EQ(c().statusText().get(), "Long Break ready");
    EXPECT_EQ(c().pendingBreakKind().get(), SessionKind::longBreak);
    engine.loop.advance(10);
    EXPECT_FALSE(c().activeSession().get());
}

TEST_F(Breaks, AnOfferedBreakAloneStillBlocksUpdates) {
    auto& c = launch();
    EXPECT_FALSE(c.updateBlockingActivityExists());
    completeOneFocus(PomodoroSettings{});
    ASSERT_FALSE(c.activeSession().get());
    ASSERT_TRUE(c.pendingBreakKind().get());
    // No session is active at this point, so the pending break alone must hold updates back. After
    // startBreak the running break does so instead.
    EXPECT_TRUE(c.updateBlockingActivityExists());
    c.startBreak();
    EXPECT_TRUE(c.updateBlockingActivityExists());
    // Both calls are needed to reach the idle state: one ends the running session, the other
    // clears an offer if one is left.
    c.cancelSession();
    c.skipBreak();
    EXPECT_FALSE(c.pendingBreakKind().get());
    EXPECT_FALSE(c.updateBlockingActivityExists());
}

TEST_F(Breaks, ABreakThatCannotBeSavedIsNeitherRunningNorPending) {
    completeOneFocus(PomodoroSettings{});
    // The fixture's validator lets the first write through and lowers the count to 0; the next
    // write finds 0, turns writesFail on and throws, and later writes fail as well.
    writesBeforeFailure = 1;   // the preferences without the break are saved, the break is not
    c().startBreak();
    EXPECT_FALSE(c().activeSession().get());
    EXPECT_FALSE(c().pendingBreakKind().get());
    EXPECT_EQ(c().statusText().get(), "Local data could not be saved");
}

// The preferences without the break cannot be saved: the break stays offered, and the failure is
// said as the break's, which the person asked for.
TEST_F(Breaks, ABreakWhosePreferencesCannotBeSavedStaysOffered) {
    completeOneFocus(PomodoroSettings{});
    // Set only after the focus has completed, so that its completion is saved and a break is
    // really on offer when the writes begin to fail.
    writesFail = true;
    c().startBreak();
    EXPECT_FALSE(c().activeSession().get());
    EXPECT_TRUE(c().pendingBreakKind().get());
    EXPECT_EQ(c().persistenceErrorMessage().get(), "ORVANE could not save the current session.");
    EXPECT_EQ(c().statusText().get(), "Local data could not be saved");
}

TEST_F(Breaks, SkippingWithNothingPendingStillSavesAndShowsReady) {
    auto& c = launch();
    c.skipBreak();
    EXPECT_EQ(c.statusText().get(), "Ready to focus");
}

TEST_F(Breaks, NeitherCountdownNorAlarmStartsWhileACompletionWaitsToBeSaved) {
    PomodoroSettings settings;
    settings.nagAlarmEnabled = true;
    settings.focusMinutes = 1;
    // The steps of completeOneFocus are written out here because the writes must start failing
    // between the start of the focus and its completion.
    auto& c = launch();
    c.saveTimerSettings(settings);
    c.startFocus();
    writesFail = true;
    finishActiveSession();
    ASSERT_TRUE(c.pendingCompletionSession());
    // Both are asked for directly, so the refusal is tested in the calls themselves and not only
    // in the completion that would normally lead to them.
    c.startAutoStartCountdown(FocusAutoStartIntent::focus());
    c.startNagAlarm();
    EXPECT_FALSE(c.autoStartCountdown().get());
    EXPECT_FALSE(c.isNagAlarmActive().get());
}

TEST_F(Breaks, TheChimeMarksWholeIntervalsOfARunningFocusOnly) {
    auto& c = launch();
    PomodoroSettings settings = c.settings().get();
    settings.chimeIntervalMinutes = 5;
    c.saveTimerSettings(settings);
    c.startFocus();
    std::vector<int> chimes;
    // The focus lasts 25 minutes, so the fifth step of 300 seconds lands on its end, where the
    // count must stay at 4.
    for (int minute = 5; minute <= 25; minute += 5) {
        engine.loop.advance(300);
        chimes.push_back(feedback->chimeCount);
    }
    // At 5, 10, 15 and 20 minutes, not at the end.
    EXPECT_EQ(chimes, (std::vector{1, 2, 3, 4, 4}));
}

TEST_F(Breaks, APausedFocusDoesNotChimeAndResumingDoesNotRepeatOldChimes) {
    auto& c = launch();
    PomodoroSettings settings = c.settings().get();
    settings.chimeIntervalMinutes = 5;
    c.saveTimerSettings(settings);
    c.startFocus();
    // Pauses one second short of the first chime. The hour that follows is not focus time, so two
    // seconds after resuming the focus stands at 301 seconds and the 300-second mark chimes once.
    engine.loop.advance(299);
    c.togglePause();
    engine.loop.advance(3600);
    EXPECT_EQ(feedback->chimeCount, 0);
    c.togglePause();
    engine.loop.advance(2);
    EXPECT_EQ(feedback->chimeCount, 1);
    engine.loop.advance(298);   // 599 seconds of focus
    EXPECT_EQ(feedback->chimeCount, 1);
    engine.loop.advance(1);
    EXPECT_EQ(feedback->chimeCount, 2);
}

TEST_F(Breaks, AStalledMainThreadGivesOneChime) {
    auto& c = launch();
    PomodoroSettings settings = c.settings().get();
    settings.chimeIntervalMinutes = 5;
    c.saveTimerSettings(settings);
    c.startFocus();
    engine.loop.advance(1);
    // The main thread is busy for 12 minutes: no timer fires, then one late tick.
    engine.loop.fakeClock().advance(12 * 60);
    engine.loop.advance(0.5);
    EXPECT_EQ(feedback->chimeCount, 1);
    engine.loop.advance(60);
    EXPECT_EQ(feedback->chimeCount, 1);
    engine.loop.advance(120);   // 15 minutes
    EXPECT_EQ(feedback->chimeCount, 2);
}

} // namespace
} // namespace orvane

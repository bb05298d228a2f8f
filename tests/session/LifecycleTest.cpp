/*
 * Takes the controller through the life of plain sessions: start, pause, resume, cancel, system
 * sleep and wake, and the offer of display setup. After each step the tests compare what the
 * person sees, the status and error texts, with the session in memory and often with what the
 * store holds. Much of it concerns failed writes: the fixture's switches make saves fail at a
 * chosen point, and the controller must then return to the state before the action. Each test
 * calls launch() before it uses the controller.
 */
#include "ControllerFixture.h"

#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvane {
namespace {

using Lifecycle = testing::ControllerFixture;

// The intention is trimmed and moved from the draft into the session, leaving the draft empty for
// the next one. Equal planned and runtime lengths make the session run in real time, and the audio
// is authorized for this session's id.
TEST_F(Lifecycle, StartingAPlainFocusSavesARealTimeSession) {
    auto& c = launch();
    c.setFocusIntention("  Write the chapter  ");
    c.startFocus();

    ASSERT_TRUE(c.activeSession().get());
    const auto& s = active();
    EXPECT_EQ(s.kind, SessionKind::focus);
    EXPECT_EQ(s.status, SessionStatus::running);
    EXPECT_DOUBLE_EQ(s.plannedDurationSeconds, 1500);
    EXPECT_DOUBLE_EQ(s.runtimeDurationSeconds, 1500);
    EXPECT_EQ(s.focusIntention, "Write the chapter");
    EXPECT_EQ(s.projectId, c.selectedProjectID().get());
    EXPECT_EQ(c.statusText().get(), "Focus in progress");
    EXPECT_EQ(c.focusIntentionDraft().get(), "");
    EXPECT_EQ(c.sessionAudio().authorizedSessionID, s.id);
    EXPECT_EQ(feedback->prepareCount, 1);
    EXPECT_EQ(sessionEvents(), std::vector{DiagnosticEvent::sessionStarted});

    auto stored = store->loadSessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].status, SessionStatus::running);
}

// Lengths are held between one second and a day: infinity becomes 86400 seconds and 0 becomes 1. A
// 200-character intention is cut to 120, and one of blanks alone counts as none.
TEST_F(Lifecycle, ANewSessionTakesSaneValuesFromOddInput) {
    auto& c = launch();
    // Kept for the comparison at the end: a length passed straight to beginFocusSession must not
    // change the stored settings.
    PomodoroSettings settings = c.settings().get();
    c.setFocusIntention(std::string(200, 'x'));
    c.beginFocusSession(std::numeric_limits<double>::infinity(), true);
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_DOUBLE_EQ(active().plannedDurationSeconds, 24 * 3600);
    EXPECT_EQ(active().focusIntention->size(), 120u);
    // Returns the controller to idle, so that the second start is measured on a fresh session.
    c.cancelSession();

    c.setFocusIntention("   ");
    c.beginFocusSession(0, true);
    EXPECT_DOUBLE_EQ(active().plannedDurationSeconds, 1);
    EXPECT_FALSE(active().focusIntention);
    EXPECT_EQ(settings, c.settings().get());
}

TEST_F(Lifecycle, AFailedSaveDropsTheNewSession) {
    auto& c = launch();
    // The onboarding and preferences saves before the start succeed; the session's own save fails.
    writesBeforeFailure = 2;
    c.startFocus();
    EXPECT_FALSE(c.activeSession().get());
    EXPECT_FALSE(c.timer().hasTicker());
    EXPECT_EQ(c.statusText().get(), "Local data could not be saved");
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save the current session.");
    // The session is started before it is saved, so the failure has to undo it: the record shows a
    // start followed by a cancellation.
    EXPECT_EQ(sessionEvents(), (std::vector{DiagnosticEvent::sessionStarted, DiagnosticEvent::sessionCancelled}));
    writesFail = false;
    EXPECT_TRUE(store->loadSessions().empty());
}

// The start's first write is the preferences': its failure is said as the focus's, which the
// person asked for.
TEST_F(Lifecycle, AFailedPreferencesSaveStartsNothing) {
    auto& c = launch();
    writesFail = true;
    c.startFocus();
    EXPECT_FALSE(c.activeSession().get());
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save the current session.");
    EXPECT_EQ(c.statusText().get(), "Local data could not be saved");
    // Unlike a failure of the session's own save, this one comes before the timer starts, so there
    // is no start to undo and nothing is recorded.
    EXPECT_TRUE(sessionEvents().empty());
}

// The disk that holds the store fills up, on a small file system of the test's own: the store that
// cannot be opened at launch, and a focus that cannot start while the program runs, each say that
// the disk is full, and the start says what it left undone.
TEST_F(Lifecycle, AFullDiskIsNamedWithWhatWasNotDone) {
    // Each case returns the text a person would read, or a marker such as "opened" when no failure
    // was reported, so one comparison serves both.
    struct Case {
        const char* when;
        std::function<std::string()> words;  // what the person reads, from a store on a full disk
        const char* expected;
    };
    const Case cases[] = {
        {"at launch",
         [&] {
             launch();
             // The first launch leaves a store on the disk. The controller is released before the
             // store, and both before the disk is filled, so that openStore() meets the full disk
             // afresh.
             controller.reset();
             store.reset();
             testing::fillUp(folder.path());
             try {
                 openStore();
             } catch (const std::exception& error) {
                 return std::string(error.what());
             }
             return std::string("opened");
         },
         "cannot be opened: the disk is full ("},
        {"while running",
         [&] {
             auto& c = launch();
             testing::fillUp(folder.path());
             c.startFocus();
             return std::string(c.activeSession().get() ? "started; " : "") + c.persistenceErrorMessage().get().value_or("nothing said");
         },
         "ORVANE could not save the current session. The disk that holds your local data is full. No focus session was started."},
    };
    for (const auto& [when, words, expected] : cases) {
        // The file system is 8 MiB, small enough to fill quickly. A result that starts with "skip:
        // " ends the test as skipped, with that text as the reason.
        std::string said = testing::onASmallDisk(folder.path(), 8 << 20, words);
        if (said.starts_with("skip: ")) GTEST_SKIP() << said;
        // Searching for a part of the text leaves room for details around it, such as what follows
        // the open bracket in the launch case.
        EXPECT_NE(said.find(expected), std::string::npos) << when << ": " << said;
    }
}

// Both directions are saved as they happen. After 600 seconds of focus and an hour's pause, the
// resumed session has 900 seconds left, counted from the resume.
TEST_F(Lifecycle, PauseAndResumeAreSavedAndRolledBackWhenTheSaveFails) {
    auto& c = launch();
    c.startFocus();
    engine.loop.advance(600);
    c.togglePause();
    EXPECT_EQ(active().status, SessionStatus::paused);
    EXPECT_EQ(c.statusText().get(), "Session paused");
    EXPECT_EQ(store->loadSessions()[0].status, SessionStatus::paused);

    engine.loop.advance(3600);
    c.togglePause();
    EXPECT_EQ(active().status, SessionStatus::running);
    EXPECT_EQ(c.statusText().get(), "Focus in progress");
    EXPECT_EQ(active().expectedEndDate(), engine.now() + 900);

    writesFail = true;
    c.togglePause();
    // The failed pause has already stopped the timer, so the controller puts the running session
    // back with its ticker. This goes through a restore, which is why the last event is
    // sessionRestored.
    EXPECT_EQ(active().status, SessionStatus::running);
    EXPECT_TRUE(c.timer().hasTicker());
    EXPECT_EQ(c.statusText().get(), "Local data could not be saved");
    EXPECT_EQ(sessionEvents().back(), DiagnosticEvent::sessionRestored);
}

// A cancel that cannot be saved leaves the session running, so that memory and store agree and the
// person can try again. The second attempt succeeds, clears the error and puts the session in the
// history as cancelled, with no completed focus counted and no object added to the world.
TEST_F(Lifecycle, CancelIsSavedOrTheSessionComesBack) {
    auto& c = launch();
    c.startFocus();
    engine.loop.advance(60);
    writesFail = true;
    c.cancelSession();
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_EQ(active().status, SessionStatus::running);
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save the cancelled session.");
    EXPECT_EQ(c.statusText().get(), "Local data could not be saved");

    writesFail = false;
    c.cancelSession();
    EXPECT_FALSE(c.activeSession().get());
    EXPECT_EQ(c.statusText().get(), "Session cancelled");
    EXPECT_FALSE(c.persistenceErrorMessage().get());
    ASSERT_EQ(c.sessionHistory().get().size(), 1u);
    EXPECT_EQ(c.sessionHistory().get()[0].status, SessionStatus::cancelled);
    EXPECT_EQ(c.stats().get().completedFocusSessions, 0);
    EXPECT_TRUE(c.worldState().get().objects.empty());
}

// A focus is paused at 300 seconds, so the eight hours asleep leave its 1200 remaining seconds
// untouched. The sound and the music services are suspended with it and must all be released on
// waking.
TEST_F(Lifecycle, SleepPausesAFocusAndWakeResumesItWithoutCountingTheNight) {
    auto& c = launch();
    c.startFocus();
    engine.loop.advance(300);
    c.pauseForSleep();
    EXPECT_EQ(active().status, SessionStatus::paused);
    EXPECT_EQ(c.statusText().get(), "Paused for sleep");
    EXPECT_TRUE(sound->suspended);
    EXPECT_TRUE(c.sessionAudio().spotify().suspended);

    engine.loop.sleep(8 * 3600);
    c.resumeAfterWake(true);
    EXPECT_EQ(active().status, SessionStatus::running);
    EXPECT_EQ(c.statusText().get(), "Focus in progress");
    EXPECT_DOUBLE_EQ(c.timer().remainingSeconds(), 1200);
    EXPECT_FALSE(sound->suspended);
    EXPECT_FALSE(c.sessionAudio().spotify().suspended);
    EXPECT_FALSE(c.sessionAudio().youtube().systemSleeping);
}

// A break keeps counting while the machine sleeps, unlike a focus. An hour is longer than the
// break, so waking completes it at once.
TEST_F(Lifecycle, SleepLeavesABreakRunningAndWakeCompletesItWhenItsEndPassed) {
    auto& c = launch();
    c.setFocusMinutes(1);
    c.startFocus();
    finishActiveSession();
    c.startBreak();
    ASSERT_EQ(active().kind, SessionKind::shortBreak);
    // Read before the sleep, because the session is gone afterwards. The history must show this
    // date and not the time of waking.
    Date breakEnd = *active().expectedEndDate();

    c.pauseForSleep();
    EXPECT_EQ(active().status, SessionStatus::running);
    engine.loop.sleep(3600);
    c.resumeAfterWake(true);
    EXPECT_FALSE(c.activeSession().get());
    EXPECT_EQ(c.statusText().get(), "Break complete");
    EXPECT_EQ(c.sessionHistory().get()[0].endedAt, breakEnd);
}

// The session is already paused when the sleep begins, and waking must not turn the person's own
// pause into a running session.
TEST_F(Lifecycle, AFocusPausedByTheUserStaysPausedAfterWake) {
    auto& c = launch();
    c.startFocus();
    c.togglePause();
    c.pauseForSleep();
    c.resumeAfterWake(false);
    EXPECT_EQ(active().status, SessionStatus::paused);
}

// A running session hides the offer, and cancelling the introductory focus brings it back because
// that focus does not complete the onboarding. Completing it withdraws the offer even when idle.
TEST_F(Lifecycle, DisplaySetupIsOfferedOnlyBeforeOnboardingAndWhenIdle) {
    auto& c = launch();
    EXPECT_TRUE(c.shouldPresentDisplaySetup());
    c.startIntroductoryFocus();
    EXPECT_FALSE(c.shouldPresentDisplaySetup());
    c.cancelSession();
    EXPECT_TRUE(c.shouldPresentDisplaySetup());
    c.completeOnboarding();
    EXPECT_FALSE(c.shouldPresentDisplaySetup());
}

} // namespace
} // namespace orvane

/*
 * Follows a timer preset's run through its rounds: a focus, its break, then a wait for the next
 * focus to be started, until the last break ends the run. A completed focus plants a tree and
 * moves the run on in one transition, so the tests check the run's phase, the active session, the
 * world and the notices together. Other tests make that transition's save fail, or relaunch the
 * program after a stretch of time, and check that the run is retried, recovered or ended without
 * losing a finished round.
 */
#include "ControllerFixture.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// run() reads the current run without a check, so a test may call it just while a run is active.
// lastTitle() gives an empty text when nothing was delivered.
struct PresetRuns : testing::ControllerFixture {
    // Launches and selects the built-in "Classic 25/5" (4 rounds of 25 and 5 minutes).
    FocusAppController& launchWithClassic() {
        auto& c = launch();
        c.selectTimerPreset(c.timerPresets().get()[0].id);
        return c;
    }
    const ActiveTimerPresetRun& run() { return *c().activeTimerPresetRun().get(); }
    std::string lastTitle() { return feedback->deliveries.empty() ? "" : feedback->deliveries.back().copy.notificationTitle; }
};

// Round 1 is checked at each change of phase, round 2 has its break skipped, and rounds 3 and 4
// run to the end. Breaks start by themselves when a focus ends, but each focus waits for
// startFocus().
TEST_F(PresetRuns, AFourRoundPresetWalksThroughItsPhases) {
    auto& c = launchWithClassic();
    c.startFocus();
    EXPECT_EQ(run().phase, TimerPresetRunPhase::focus);
    EXPECT_EQ(run().currentRound, 1);
    EXPECT_EQ(active().kind, SessionKind::focus);
    EXPECT_DOUBLE_EQ(active().plannedDurationSeconds, 1500);
    EXPECT_EQ(active().timerPresetRound, 1);
    EXPECT_EQ(active().timerPresetRoundCount, 4);
    EXPECT_EQ(active().timerPresetName, "Classic 25/5");
    EXPECT_EQ(c.statusText().get(), "Focus 1 of 4");
    EXPECT_TRUE(c.hasCompletedOnboarding().get());

    Date focusEnd = *active().expectedEndDate();
    finishActiveSession();
    EXPECT_EQ(run().phase, TimerPresetRunPhase::break_);
    EXPECT_EQ(active().kind, SessionKind::shortBreak);
    // The break is dated from the planned end of the focus, not from the tick that noticed it, so
    // delays do not add up over the rounds.
    EXPECT_EQ(active().startedAt, focusEnd);
    EXPECT_DOUBLE_EQ(active().plannedDurationSeconds, 300);
    EXPECT_EQ(c.statusText().get(), "Oak planted. Break 1 of 4 started.");
    EXPECT_EQ(feedback->deliveries.back().copy.notificationBody, "Classic 25/5: Oak planted. Break 1 of 4 is running.");
    EXPECT_TRUE(feedback->deliveries.back().playsSound);
    EXPECT_EQ(c.worldState().get().objects.size(), 1u);
    EXPECT_FALSE(c.pendingBreakKind().get());
    // The running break is in the history, as stored, beside the completed round.
    expectListsAsStored();

    finishActiveSession();
    EXPECT_EQ(run().phase, TimerPresetRunPhase::awaitingFocus);
    // The round number rises when the break ends, before the next focus is started.
    EXPECT_EQ(run().currentRound, 2);
    EXPECT_FALSE(c.activeSession().get());
    EXPECT_EQ(c.statusText().get(), "Focus 2 of 4 ready");
    EXPECT_EQ(lastTitle(), "Next focus ready");
    EXPECT_FALSE(feedback->deliveries.back().playsSound);
    // Plain breaks, the countdown and the alarm stay out of a run.
    c.startBreak();
    EXPECT_FALSE(c.activeSession().get());

    c.startFocus();   // round 2
    finishActiveSession();
    expectListsAsStored();
    // The count is taken before the skip because skipping is the person's own act and must bring
    // no notice.
    auto deliveriesBeforeSkip = feedback->deliveries.size();
    UUID skippedBreak = active().id;
    c.skipBreak();
    EXPECT_EQ(run().phase, TimerPresetRunPhase::awaitingFocus);
    EXPECT_EQ(run().currentRound, 3);
    EXPECT_EQ(c.statusText().get(), "Focus 3 of 4 ready");
    EXPECT_EQ(feedback->deliveries.size(), deliveriesBeforeSkip);
    // A skipped break stays in the store, marked as cancelled.
    for (const auto& s : store->loadSessions()) {
        if (s.id == skippedBreak) {
            EXPECT_EQ(s.status, SessionStatus::cancelled);
        }
    }

    for (int round = 3; round <= 4; ++round) {
        c.startFocus();
        // The first call ends the focus, which starts the break, and the second ends that break.
        // The fourth round has a break too, and its end completes the run.
        finishActiveSession();
        finishActiveSession();
    }
    EXPECT_FALSE(c.activeTimerPresetRun().get());
    EXPECT_EQ(c.statusText().get(), "Classic 25/5 complete");
    EXPECT_EQ(lastTitle(), "Preset complete");
    EXPECT_EQ(c.worldState().get().objects.size(), 4u);
    EXPECT_EQ(c.stats().get().completedFocusSessions, 4);
}

// Two finished sessions make up round 1, its focus and its break. Cancelling in round 2 ends the
// whole run, in the store as well, but the one tree from round 1 stays.
TEST_F(PresetRuns, EndingARunCancelsItsSessionAndKeepsEarlierTrees) {
    auto& c = launchWithClassic();
    c.startFocus();
    finishActiveSession();
    finishActiveSession();
    c.startFocus();
    engine.loop.advance(60);
    c.cancelSession();
    EXPECT_FALSE(c.activeTimerPresetRun().get());
    EXPECT_FALSE(c.activeSession().get());
    EXPECT_EQ(c.statusText().get(), "Preset ended");
    EXPECT_EQ(c.worldState().get().objects.size(), 1u);
    EXPECT_EQ(c.sessionHistory().get()[0].status, SessionStatus::cancelled);
    EXPECT_FALSE(store->loadActiveTimerPresetRun());
}

TEST_F(PresetRuns, TheLaunchDraftCountsOnlyForItsOwnPreset) {
    auto& c = launchWithClassic();
    UUID classic = c.timerPresets().get()[0].id;
    TimerPreset withIntention = c.timerPresets().get()[0];
    withIntention.focusIntention = "Read";
    ASSERT_TRUE(c.createTimerPreset(withIntention));

    TimerPresetLaunchDraft draft;
    draft.presetID = classic;
    draft.focusMinutes = 300;
    c.setTimerPresetLaunchDraft(draft);
    c.startFocus();
    // The draft's 300 minutes are held to the limit of 180, which gives 10800 seconds.
    EXPECT_DOUBLE_EQ(active().plannedDurationSeconds, 180 * 60);
    EXPECT_FALSE(active().focusIntention);   // the draft's absent intention wins
    // A draft is used up by the start it was made for.
    EXPECT_FALSE(c.timerPresetLaunchDraft().get());
    c.cancelSession();

    // No preset has this random id, so the draft is ignored and the start takes the preset's own
    // 1500 seconds and intention.
    draft.presetID = UUID::random();
    c.setTimerPresetLaunchDraft(draft);
    c.startFocus();
    EXPECT_DOUBLE_EQ(active().plannedDurationSeconds, 1500);
    EXPECT_EQ(active().focusIntention, "Read");
}

TEST_F(PresetRuns, ADraftWhoseWorldIsBlankStartsInTheDefaultWorld) {
    auto& c = launchWithClassic();
    TimerPresetLaunchDraft draft;
    draft.presetID = c.timerPresets().get()[0].id;
    draft.worldID = " \n\t";   // stored so by an earlier program: the start check sees the trimmed world
    c.setTimerPresetLaunchDraft(draft);
    c.startFocus();
    EXPECT_FALSE(c.timerPresetErrorMessage().get());
    ASSERT_TRUE(c.activeTimerPresetRun().get());
    // The run and its session must name the same world, so both are checked.
    EXPECT_EQ(run().worldID, "tannewyk");
    EXPECT_EQ(active().worldID, "tannewyk");
}

// Three presets can be created but not started: one in a world that is still to come, one with a
// species that is not available, one with an archived project. A refused start leaves neither a
// run nor a session.
TEST_F(PresetRuns, APresetThatCannotStartSaysWhy) {
    WorldRegistry worlds = WorldRegistry::shared();
    worlds.definitions.push_back(WorldDefinition{"dunes", "Dunes", "", "sun", WorldAvailability::comingSoon, {}});
    // Set before the launch, so that the controller is built with the registry that lists the
    // extra world.
    registry = &worlds;
    auto& c = launchWithClassic();
    TimerPreset preset = c.timerPresets().get()[0];

    preset.worldID = "dunes";
    ASSERT_TRUE(c.createTimerPreset(preset));
    c.startFocus();
    EXPECT_EQ(c.timerPresetErrorMessage().get(), "Choose an available world element before starting this preset.");

    // The world is valid again, so the species alone causes this refusal.
    preset.worldID = "tannewyk";
    preset.treeSpeciesID = "baobab";
    ASSERT_TRUE(c.createTimerPreset(preset));
    c.startFocus();
    EXPECT_EQ(c.timerPresetErrorMessage().get(), "Choose an available world element before starting this preset.");

    preset.treeSpeciesID = "oak";
    preset.projectID = c.projects().get()[1].id;
    ASSERT_TRUE(c.createTimerPreset(preset));
    // Archived after the preset is created, so that it is the start that finds the project
    // inactive.
    c.archiveProject(preset.projectID);
    c.startFocus();
    EXPECT_EQ(c.timerPresetErrorMessage().get(), "Choose an active project before starting this preset.");
    EXPECT_FALSE(c.activeTimerPresetRun().get());
    EXPECT_FALSE(c.activeSession().get());
}

// When the round's transition cannot be saved, the run stays in its focus phase, no tree is
// planted and the completed session is kept as pending. The next start then saves that round
// instead of beginning another focus.
TEST_F(PresetRuns, AnUnsavedRoundIsRetriedByTheNextStart) {
    auto& c = launchWithClassic();
    c.startFocus();
    writesFail = true;
    finishActiveSession();
    EXPECT_EQ(c.statusText().get(), "Could not save preset transition");
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save the timer preset transition.");
    EXPECT_TRUE(c.worldState().get().objects.empty());
    EXPECT_EQ(run().phase, TimerPresetRunPhase::focus);
    EXPECT_FALSE(c.activeSession().get());

    writesFail = false;
    c.startFocus();   // the run is not awaiting: the retry runs, the round's break starts
    EXPECT_EQ(c.worldState().get().objects.size(), 1u);
    EXPECT_EQ(run().phase, TimerPresetRunPhase::break_);
    EXPECT_FALSE(c.pendingCompletionSession());
}

// Without a start: the round is tried again on its own, and once saved its tree stands and its
// break runs from where the focus ended.
TEST_F(PresetRuns, AnUnsavedRoundIsSavedOnItsOwnOnceTheStoreTakesWrites) {
    auto& c = launchWithClassic();
    c.startFocus();
    writesFail = true;
    finishActiveSession();
    // finishActiveSession() leaves the clock about half a second past the end of the focus, hence
    // the subtraction.
    const Date focusEnded = engine.now() - 0.5;
    // Retries made during these 30 seconds still fail, and the round must stay pending through
    // them.
    engine.loop.advance(30);
    EXPECT_TRUE(c.pendingCompletionSession());

    writesFail = false;
    // Retries are spaced by at most this delay, so at least one falls within the step now that
    // writes succeed.
    engine.loop.advance(platform::WriteRetry::longestDelay);
    EXPECT_FALSE(c.pendingCompletionSession());
    EXPECT_EQ(c.worldState().get().objects.size(), 1u);
    EXPECT_EQ(run().phase, TimerPresetRunPhase::break_);
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_NE(active().kind, SessionKind::focus);
    EXPECT_NEAR(active().startedAt - focusEnded, 0, 0.01);
    EXPECT_FALSE(c.persistenceErrorMessage().get());
}

// Ending the run gives up the pending round as well. Otherwise the next start would retry that
// round instead of starting a plain focus.
TEST_F(PresetRuns, EndingTheRunReleasesARoundThatCouldNotBeSaved) {
    auto& c = launchWithClassic();
    c.startFocus();
    writesFail = true;
    finishActiveSession();
    ASSERT_TRUE(c.pendingCompletionSession());
    writesFail = false;
    c.cancelSession();   // ends the run
    EXPECT_FALSE(c.activeTimerPresetRun().get());
    EXPECT_FALSE(c.pendingCompletionSession());
    // With no preset selected the next start is a plain one, which is why its session carries no
    // run id.
    c.selectTimerPreset(std::nullopt);
    c.startFocus();
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_FALSE(active().timerPresetRunID);
    // Nothing of the ended run is left open in the store: only the new session comes back.
    UUID started = active().id;
    auto& again = relaunch();
    ASSERT_TRUE(again.activeSession().get());
    EXPECT_EQ(again.activeSession().get()->id, started);
    EXPECT_EQ(again.statusText().get(), "Focus in progress");
}

// The program is away from second 100 to second 3700. The focus ended at 1500 and its break at
// 1800, so both are completed on recovery and round 2 is waiting. One silent notice tells of the
// final state, and none is sent for the steps between.
TEST_F(PresetRuns, ARoundThatEndedLongAgoRecoversThroughItsBreakWithOneNotice) {
    launchWithClassic().startFocus();
    engine.loop.advance(100);
    auto& c = relaunch(3600);
    EXPECT_FALSE(c.activeSession().get());
    ASSERT_TRUE(c.activeTimerPresetRun().get());
    EXPECT_EQ(run().phase, TimerPresetRunPhase::awaitingFocus);
    EXPECT_EQ(run().currentRound, 2);
    EXPECT_EQ(c.worldState().get().objects.size(), 1u);
    EXPECT_EQ(c.statusText().get(), "Focus 2 of 4 ready");
    ASSERT_EQ(feedback->deliveries.size(), 1u);
    EXPECT_EQ(lastTitle(), "Next focus ready");
    EXPECT_FALSE(feedback->deliveries[0].playsSound);
}

// At 1560 seconds the focus is over and its break of 300 seconds has run for 60, so the recovery
// stops in the break and its single notice names that break.
TEST_F(PresetRuns, ARecoveryInTheBreakSaysSo) {
    launchWithClassic().startFocus();
    auto& c = relaunch(1500 + 60);
    EXPECT_EQ(run().phase, TimerPresetRunPhase::break_);
    EXPECT_EQ(c.statusText().get(), "Break 1 of 4");
    ASSERT_EQ(feedback->deliveries.size(), 1u);
    EXPECT_EQ(feedback->deliveries[0].copy.notificationTitle, "Preset recovered");
    EXPECT_EQ(feedback->deliveries[0].copy.notificationBody, "Classic 25/5: recovered break 1 of 4.");
}

// The function passed to relaunch() makes writes fail for the recovery. The run therefore stays in
// the focus phase as stored, and no notice may claim that a next focus is ready.
TEST_F(PresetRuns, ARecoveryThatCannotBeSavedAnnouncesNothingReady) {
    launchWithClassic().startFocus();
    auto& c = relaunch(3600, [this] { writesFail = true; });
    EXPECT_EQ(c.statusText().get(), "Could not save preset transition");
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save the timer preset transition.");
    EXPECT_TRUE(feedback->deliveries.empty());
    EXPECT_EQ(run().phase, TimerPresetRunPhase::focus);
}

TEST_F(PresetRuns, ARecoveryWhoseBreakCannotBeSavedKeepsItsFailureShown) {
    launchWithClassic().startFocus();
    // The focus round's transition is saved, the break's right after it is not.
    auto& c = relaunch(3600, [this] { writesBeforeFailure = 1; });
    EXPECT_EQ(c.statusText().get(), "Could not save preset transition");
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save the timer preset transition.");
    EXPECT_TRUE(feedback->deliveries.empty());
    // The run stands where the last successful save left it: the focus is accounted for, the end
    // of its break is not.
    EXPECT_EQ(run().phase, TimerPresetRunPhase::break_);
}

// The stored session is overwritten as cancelled while the run still counts on it. At start-up the
// run has no open session to continue, so it is ended with a message, and the session stays in the
// history.
TEST_F(PresetRuns, ARunThatLostItsSessionIsEndedAtStartUp) {
    launchWithClassic().startFocus();
    UUID sessionID = active().id;
    FocusSession gone = active();
    gone.status = SessionStatus::cancelled;
    storeSession(gone);
    auto& c = relaunch(10);
    EXPECT_FALSE(c.activeTimerPresetRun().get());
    EXPECT_FALSE(c.activeSession().get());
    EXPECT_EQ(c.persistenceErrorMessage().get(),
              "ORVANE ended an incomplete timer preset after recovery. Saved sessions and trees were preserved.");
    EXPECT_EQ(c.sessionHistory().get()[0].id, sessionID);
}

// Waiting for a focus has no time limit: a day later the run is still in the same phase, with no
// session started and no ticker running.
TEST_F(PresetRuns, ARunAwaitingItsNextFocusComesBackIdle) {
    auto& c0 = launchWithClassic();
    c0.startFocus();
    finishActiveSession();
    finishActiveSession();
    auto& c = relaunch(86400);
    ASSERT_TRUE(c.activeTimerPresetRun().get());
    EXPECT_EQ(run().phase, TimerPresetRunPhase::awaitingFocus);
    EXPECT_FALSE(c.activeSession().get());
    EXPECT_FALSE(c.timer().hasTicker());
}

TEST_F(PresetRuns, ACompletionOutsideTheRunIsReportedNotSaved) {
    auto& c = launchWithClassic();
    c.startFocus();
    // A copy of the active session with a new id still carries the run's details but is not the
    // session the run is waiting for.
    FocusSession foreign = active();
    foreign.id = UUID::random();
    foreign.status = SessionStatus::completed;
    auto before = store->loadSessions();
    c.handleTimerCompletion(foreign);
    EXPECT_EQ(c.statusText().get(), "Preset recovery needs attention");
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE found an inconsistent timer preset session.");
    // Nothing is written, and nothing is kept for a retry, since saving this session later would
    // be just as inconsistent.
    EXPECT_EQ(store->loadSessions(), before);
    EXPECT_FALSE(c.pendingCompletionSession());
}

} // namespace
} // namespace orvane

/*
 * Checks the presentation the floating timer derives from the controller, state by state: idle,
 * focus running or paused, focus just completed, break ready, break running or paused, and a
 * preset waiting for its next round. A test moves the controller there through the fixture, takes
 * a fresh presentation and compares it; `expectCase` covers the shared fields and the rest is
 * asserted beside it. Data that has to exist at start is stored before the controller launches or
 * relaunches. The last test closes the circle by feeding a presentation's own actions back into
 * the controller.
 */
#include "TimerFixture.h"

#include <gtest/gtest.h>

namespace orvane::floating_timer_presentation_test {
namespace {

using Presentation = FloatingTimerPresentation;
using Mode = Presentation::Mode;
using Hero = Presentation::HeroState;
using Primary = Presentation::PrimaryAction;
using Secondary = Presentation::SecondaryAction;
using Accent = Presentation::Accent;

// The fields that tell the cases apart.
struct Expected {
    Mode mode;
    // The texts are borrowed pointers, so a computed one needs a string that outlives the
    // comparison, as `headline` does in the completion test.
    const char* eyebrow;
    const char* headline;
    const char* detail;
    Accent accent;
    Primary primary;
    // Empty when no second button is offered, as in the idle cases.
    std::optional<Secondary> secondary;
    // Not just a focus length: the break cases expect the break's own minutes here, 5 or 15.
    std::int64_t focusMinutes;
};

// The checks are non-fatal, so one call reports all the fields that differ. The expected eyebrow
// is added to the non-text checks because a mismatched enum or number alone would not tell which
// case failed.
void expectCase(const Presentation& p, const Expected& e) {
    EXPECT_EQ(p.mode, e.mode) << e.eyebrow;
    EXPECT_EQ(p.eyebrow, e.eyebrow);
    EXPECT_EQ(p.headline, e.headline);
    EXPECT_EQ(p.detail, e.detail);
    EXPECT_EQ(p.accent, e.accent) << e.eyebrow;
    EXPECT_EQ(p.primaryAction, e.primary) << e.eyebrow;
    EXPECT_EQ(p.secondaryAction, e.secondary) << e.eyebrow;
    EXPECT_EQ(p.focusMinutes, e.focusMinutes) << e.eyebrow;
}

struct FloatingTimer : testing::TimerFixture {
    // Stored with `relaunch(1, …)`, a second after the last one, so the restart restores it as the
    // newest open session.
    FocusSession storedRunning(double planned, std::optional<UUID> project) {
        FocusSession s = testing::runningSession(engine.now(), planned);
        // Replaces whatever project the helper's session came with; nullopt stores a session
        // without one.
        s.projectId = project;
        return s;
    }
};

// The kind travels inside the action, so it decides the title and takes part in equality. A kind
// of focus is accepted as well and reads "Start Focus".
TEST(FloatingTimerActions, ButtonTitles) {
    EXPECT_EQ(Primary::startBreak(SessionKind::shortBreak).title(), "Start Short Break");
    EXPECT_EQ(Primary::startBreak(SessionKind::longBreak).title(), "Start Long Break");
    EXPECT_EQ(Primary::startBreak(SessionKind::focus).title(), "Start Focus");
    EXPECT_EQ(Primary::startFocus().title(), "Start Focus");
    EXPECT_EQ(Primary::pause().title(), "Pause");
    EXPECT_EQ(Primary::resume().title(), "Resume");
    EXPECT_NE(Primary::startBreak(SessionKind::shortBreak), Primary::startBreak(SessionKind::longBreak));
}

TEST_F(FloatingTimer, IdleWithoutAPresetOffersTheSelectedProjectsFocus) {
    launch();
    config().selectProject(study);
    auto p = presentation();
    expectCase(p, {Mode::idle(), "READY · STUDY", "Ready to focus", "25 min focus", Accent::moss, Primary::startFocus(),
                   std::nullopt, 25});
    EXPECT_EQ(p.project->id, study);
    EXPECT_TRUE(p.showsConfiguration);
    EXPECT_FALSE(p.showsProgress);
    EXPECT_EQ(p.progress, 0);
    EXPECT_FALSE(p.rewardSpecies);
    EXPECT_FALSE(p.scheduledEndDate);
    // The hero names a species although `rewardSpecies` is empty. Selecting a preset turns this
    // round: the next test expects a reward species and no hero.
    EXPECT_EQ(p.heroState, Hero::planting(TreeSpecies::resolve("birch")));
}

TEST_F(FloatingTimer, IdleWithAPresetSummarisesItsRounds) {
    launch();
    config().selectTimerPreset(classic().id);
    auto p = presentation();
    // 4 rounds of 25 + 5 minutes make 120, so the break after the last round is counted too.
    expectCase(p, {Mode::idle(), "CLASSIC 25/5", "25/5 × 4", "120 min across 4 rounds", Accent::moss,
                   Primary::startFocus(), std::nullopt, 25});
    EXPECT_EQ(p.project->id, classic().projectID);
    EXPECT_EQ(p.rewardSpecies, TreeSpecies::resolve(classic().treeSpeciesID));
    EXPECT_TRUE(p.showsConfiguration);
    EXPECT_EQ(p.heroState, Hero::none());
}

TEST_F(FloatingTimer, ARunningFocusShowsTheClockAndAPausedOneWaits) {
    launch();
    config().selectProject(work);
    // Ninety minutes puts the clock past an hour: 5400 s less the 60 s that pass below leaves 5340
    // s, shown as 1:29:00.
    config().setFocusMinutes(90);
    c().startFocus();
    engine.loop.advance(60);
    auto p = presentation();
    expectCase(p, {Mode::focusRunning(), "FOCUS · WORK", "1:29:00", "Focus in progress", Accent::moss, Primary::pause(),
                   Secondary::cancelFocus, 90});
    EXPECT_TRUE(p.showsProgress);
    EXPECT_GT(p.progress, 0);
    EXPECT_EQ(p.scheduledEndDate, active().expectedEndDate());
    EXPECT_EQ(p.project->id, work);
    EXPECT_EQ(p.rewardSpecies, TreeSpecies::resolve(c().settings().get().selectedTreeSpeciesID));
    EXPECT_EQ(p.heroState, Hero::none());
    EXPECT_FALSE(p.showsConfiguration);

    engine.loop.advance(1);
    EXPECT_NE(presentation(), p);   // every second redraws

    // By now 61 s have run, which leaves 5339 s, or 1:28:59.
    c().togglePause();
    p = presentation();
    expectCase(p, {Mode::focusPaused(), "FOCUS · WORK", "1:28:59", "Paused", Accent::amber, Primary::resume(),
                   Secondary::cancelFocus, 90});
    // A paused session has no fixed end, since the end moves back for as long as the pause lasts.
    EXPECT_FALSE(p.scheduledEndDate);
}

// The intention takes the place of both "Focus in progress" and "Paused". Once it is set the
// detail no longer tells a pause, so the amber accent and the Resume button have to.
TEST_F(FloatingTimer, AnIntentionReplacesTheStatusLine) {
    launch();
    c().setFocusIntention("Write the intro");
    c().startFocus();
    EXPECT_EQ(presentation().detail, "Write the intro");
    c().togglePause();
    auto p = presentation();
    EXPECT_EQ(p.detail, "Write the intro");
    EXPECT_EQ(p.accent, Accent::amber);
    EXPECT_EQ(p.primaryAction, Primary::resume());
}

TEST_F(FloatingTimer, AFocusOfNoKnownProjectIsUnassigned) {
    // First an id that belongs to no project, then no id at all; both must read as unassigned.
    for (std::optional<UUID> project : {std::optional<UUID>(UUID::random()), std::optional<UUID>()}) {
        relaunch(1, [&] { storeSession(storedRunning(1500, project)); });
        auto p = presentation();
        EXPECT_EQ(p.eyebrow, "FOCUS · UNASSIGNED");
        EXPECT_FALSE(p.project);
    }
}

TEST_F(FloatingTimer, PlannedMinutesRoundHalvesAwayFromZero) {
    struct Case { double planned; std::int64_t minutes; };
    // 1530 s is 25.5 minutes and gives 26; 1470 s is 24.5 and gives 25, where rounding halves to
    // even would give 24. 1529 s is just under the half and stays at 25.
    for (auto [planned, minutes] : {Case{1530, 26}, Case{1470, 25}, Case{1529, 25}, Case{60, 1}}) {
        relaunch(1, [&] { storeSession(storedRunning(planned, work)); });
        EXPECT_EQ(presentation().focusMinutes, minutes) << planned;
    }
}

TEST_F(FloatingTimer, ACompletedFocusShowsItsTreeOnlyToThoseWhoAskAndOnlyWhileTheEffectPlays) {
    launch();
    c().startFocus();
    finishActiveSession();
    ASSERT_EQ(c().pendingBreakKind().get(), SessionKind::shortBreak);
    // Taken as a copy, because the relaunch further down leaves the controller without an effect.
    auto effect = *c().completionEffect().get();
    const TreeSpecies& planted = TreeSpecies::resolve(effect.treeSpeciesID);
    // Varies the time and the flag while the controller stays as it is, so moments inside and
    // outside the effect can be compared without running the loop.
    auto at = [&](double seconds, bool showsCompletion) {
        return Presentation::make(c(), effect.startedAt + seconds, showsCompletion);
    };

    const Expected breakReady{Mode::breakReady(SessionKind::shortBreak), "NEXT · SHORT BREAK", "5 min",
                              "Ready when you are", Accent::teal, Primary::startBreak(SessionKind::shortBreak),
                              Secondary::skipBreak, 5};
    auto completed = at(0.5, true);
    std::string headline = planted.name + " planted";
    expectCase(completed, {Mode::focusCompleted(), "FOCUS COMPLETE", headline.c_str(), "Short Break · 5 min", Accent::gold,
                           Primary::startBreak(SessionKind::shortBreak), Secondary::skipBreak, 25});
    // Progress is reported as full even though `showsProgress` is off in this state.
    EXPECT_EQ(completed.progress, 1);
    EXPECT_FALSE(completed.showsProgress);
    EXPECT_EQ(completed.rewardSpecies, planted);
    EXPECT_EQ(completed.heroState, Hero::completedTree(planted));
    // The instant the effect starts already belongs to it.
    EXPECT_EQ(at(0, true).mode, Mode::focusCompleted());

    // Four ways to miss the completion: not asking for it, asking after the effect has played out
    // (1.2 s and 5 s), and a time before its start. All fall back to the same break-ready card.
    for (auto [seconds, showsCompletion] : {std::pair{0.5, false}, {1.2, true}, {5.0, true}, {-0.1, true}}) {
        auto p = at(seconds, showsCompletion);
        expectCase(p, breakReady);
        EXPECT_EQ(p.rewardSpecies, planted);   // the effect's tree, played out or not
        EXPECT_EQ(p.heroState, Hero::breakReady(SessionKind::shortBreak));
        EXPECT_FALSE(p.project);
    }

    // Without an effect (after a restart) the world's newest tree is the reward.
    relaunch();
    ASSERT_FALSE(c().completionEffect().get());
    EXPECT_EQ(presentation().rewardSpecies, TreeSpecies::resolve(c().worldState().get().objects.back().treeSpeciesID));
}

// The pending break comes from saved preferences, so the controller starts in the break-ready
// state without a focus having been completed. With no effect and no tree in the world there is
// nothing to name as a reward.
TEST_F(FloatingTimer, ABreakReadyInAnEmptyWorldHasNoReward) {
    openStore();
    AppPreferences preferences;
    preferences.pendingBreakKind = SessionKind::longBreak;
    store->saveAppPreferences(preferences);
    launch();
    auto p = presentation(true);
    expectCase(p, {Mode::breakReady(SessionKind::longBreak), "NEXT · LONG BREAK", "15 min", "Ready when you are",
                   Accent::teal, Primary::startBreak(SessionKind::longBreak), Secondary::skipBreak, 15});
    EXPECT_FALSE(p.rewardSpecies);
    EXPECT_EQ(p.heroState, Hero::breakReady(SessionKind::longBreak));
}

// A focus outside a preset leaves its break pending, so `startBreak` has to be called here. In a
// preset run the break follows by itself.
TEST_F(FloatingTimer, APlainBreakCountsItsOwnMinutes) {
    launch();
    c().startFocus();
    finishActiveSession();
    c().startBreak();
    auto p = presentation();
    expectCase(p, {Mode::breakRunning(SessionKind::shortBreak), "SHORT BREAK", "05:00", "Take a quiet moment", Accent::teal,
                   Primary::pause(), Secondary::endBreak, 5});
    EXPECT_FALSE(p.project);
    EXPECT_FALSE(p.rewardSpecies);
    EXPECT_TRUE(p.scheduledEndDate);
    c().togglePause();
    // No time passes between start and pause, so the clock still reads 05:00. The second button of
    // a plain break is `endBreak`; in a preset run it is `skipBreak`.
    expectCase(presentation(), {Mode::breakPaused(SessionKind::shortBreak), "SHORT BREAK", "05:00", "Paused",
                                Accent::amber, Primary::resume(), Secondary::endBreak, 5});
}

TEST_F(FloatingTimer, APresetRunNamesItsRounds) {
    launch();
    config().selectTimerPreset(classic().id);
    c().startFocus();
    expectCase(presentation(), {Mode::focusRunning(), "CLASSIC 25/5 · FOCUS 1 OF 4", "25:00", "Focus in progress",
                                Accent::moss, Primary::pause(), Secondary::endPreset, 25});
    // Finishing the focus is enough to start the round's break; the break's end, by contrast,
    // leaves the run waiting for the user to start round 2.
    finishActiveSession();
    expectCase(presentation(), {Mode::breakRunning(SessionKind::shortBreak), "CLASSIC 25/5 · BREAK 1 OF 4", "05:00",
                                "Take a quiet moment", Accent::teal, Primary::pause(), Secondary::skipBreak, 5});
    finishActiveSession();
    auto p = presentation();
    // While the run waits, the round moves from the eyebrow to the headline, and the count is
    // already that of the coming round.
    expectCase(p, {Mode::presetFocusReady(), "CLASSIC 25/5", "Focus 2 of 4 ready", "Start when you are ready",
                   Accent::moss, Primary::startFocus(), Secondary::endPreset, 25});
    EXPECT_EQ(p.project->id, classic().projectID);
    EXPECT_EQ(p.rewardSpecies, TreeSpecies::resolve(classic().treeSpeciesID));
    EXPECT_FALSE(p.showsConfiguration);
    EXPECT_EQ(p.heroState, Hero::none());
}

TEST_F(FloatingTimer, ARunWithoutASessionOrPendingBreakShowsIdle) {
    launch();
    config().selectTimerPreset(classic().id);
    c().startFocus();
    finishActiveSession();   // the round's break runs
    // From here on saving fails, so the break's end removes the active session but the run stays
    // in its break phase. This is how the test reaches a state with a run and neither a session
    // nor a pending break.
    writesFail = true;
    finishActiveSession();   // its end cannot be saved
    // Fatal checks, since the next line dereferences the run and the idle result below means
    // nothing unless this exact state was reached.
    ASSERT_TRUE(c().activeTimerPresetRun().get());
    ASSERT_EQ(c().activeTimerPresetRun().get()->phase, TimerPresetRunPhase::break_);
    ASSERT_FALSE(c().activeSession().get());
    ASSERT_FALSE(c().pendingBreakKind().get());
    auto p = presentation();
    EXPECT_EQ(p.mode, Mode::idle());
    EXPECT_EQ(p.primaryAction, Primary::startFocus());
}

// Takes the action from a fresh presentation before each step, so the test fails if the offered
// button and its effect drift apart. The second button is pressed in four situations, for
// `cancelFocus`, `endBreak`, `skipBreak` and `endPreset`.
TEST_F(FloatingTimer, TheButtonsDriveTheController) {
    launch();
    performPrimaryTimerAction(presentation().primaryAction, c());
    EXPECT_EQ(presentation().mode, Mode::focusRunning());
    performPrimaryTimerAction(presentation().primaryAction, c());
    EXPECT_EQ(presentation().mode, Mode::focusPaused());
    performPrimaryTimerAction(presentation().primaryAction, c());
    EXPECT_EQ(presentation().mode, Mode::focusRunning());
    // The dereference relies on a running focus offering a second action; an idle presentation has
    // none.
    performSecondaryTimerAction(*presentation().secondaryAction, c());
    EXPECT_EQ(c().statusText().get(), "Session cancelled");
    EXPECT_EQ(presentation().mode, Mode::idle());

    c().startFocus();
    finishActiveSession();
    performPrimaryTimerAction(presentation().primaryAction, c());
    EXPECT_EQ(presentation().mode, Mode::breakRunning(SessionKind::shortBreak));
    performSecondaryTimerAction(*presentation().secondaryAction, c());   // end the break
    EXPECT_FALSE(c().activeSession().get());

    c().startFocus();
    finishActiveSession();
    performSecondaryTimerAction(*presentation().secondaryAction, c());   // skip the break
    EXPECT_EQ(presentation().mode, Mode::idle());

    config().selectTimerPreset(classic().id);
    c().startFocus();
    performSecondaryTimerAction(*presentation().secondaryAction, c());   // end the preset
    EXPECT_FALSE(c().activeTimerPresetRun().get());
    EXPECT_EQ(c().statusText().get(), "Preset ended");
}

} // namespace
} // namespace orvane::floating_timer_presentation_test

/*
 * Drives the session panel through a real controller and checks its size, its texts and what its
 * buttons and keys do. Tests bring the controller into a state first, through calls such as
 * startFocus, completeFocus or classicRound, then either ask panel() for a text directly or build
 * the view with showPanel and tap it through the driver d(). What the panel tells its host is
 * collected in the fixture's reported, finished, dismissed and navigated, which add up over a
 * whole test, so later expectations include earlier steps. The closing tests write light and dark
 * snapshots at the size the panel itself measured.
 */
#include "SessionPanelFixture.h"

#include "platform/ui/Presentation.h"
#include "platform/ui/nodes/ImageNode.h"
#include "platform/ui/nodes/ShapeNode.h"
#include "support/SnapshotSupport.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/SessionSurfaceTexts.h"
#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

namespace orvane::session_panel_test {
namespace {

using namespace platform::ui;
using Destination = DashboardNavigationState::Destination;
using Size = platform::display::Size;
namespace keys = platform::display::keys;

struct SessionPanel : testing::SessionSurfaceFixture {
    // Built anew on each call from the controller and the engine's time, so a test that wants an
    // altered presentation has to keep and edit its own copy.
    FloatingTimerPresentation now() { return presentation(); }
    // The session is absent between sessions; the first operand keeps the dereference from running
    // then, and the answer is false.
    bool paused() { return c().activeSession().get() && c().activeSession().get()->status == SessionStatus::paused; }
    std::string status() { return panel().statusText(now(), paused()); }
    std::string detail() { return panel().detailLine(now(), paused()); }
    using Items = std::vector<std::pair<std::string, std::string>>;
    Items upNext() { return panel().upNextItems(now()); }
    // Filtering by kind comes first because the cast to a reference throws on any other node type.
    // A view without a symbol gives an empty string, so a comparison fails instead of crashing.
    std::string symbolIn(const Inspected& view) {
        auto symbol = view.find([](const Node& n) { return n.kind() == NodeKind::symbol; });
        return symbol ? dynamic_cast<const SymbolNode&>(symbol.node()).name() : "";
    }
};

// ---- The shell

TEST_F(SessionPanel, SizeFollowsTheContentUpToTheBudgetAndNeverPasses380Wide) {
    launch();
    struct Case {
        Size budget;
        double content;
        Size size;
        bool scrolls;
    };
    // The width is the budget's, capped at 380; the height is the content's, capped at the
    // budget's and at least 1. Content of 620 in a budget of 500 is cut to 500 and scrolls, while
    // content of exactly 500 fits and does not.
    for (auto [budget, content, size, scrolls] : {
             Case{{420, 500}, 620, {380, 500}, true},
             Case{{420, 500}, 300, {380, 300}, false},
             Case{{300, 500}, 300, {300, 300}, false},
             Case{{420, 500}, 500, {380, 500}, false},
             Case{{420, 500}, 0, {380, 1}, false},
         }) {
        limits.availableSize.set(budget);
        EXPECT_EQ(panel().preferredSize(content), size) << content;
        EXPECT_EQ(panel().scrollsContent(content), scrolls) << content;
    }
}

TEST_F(SessionPanel, ReportsOnePointFirstThenTheMeasuredHeightInTheSameUpdate) {
    launch();
    c().startFocus();
    limits.availableSize.set({420, 900});
    showPanel();
    d().update();
    // The content has no measured height at first, so the first report is the one-point minimum
    // that preferredSize gives for 0. The measurement follows within the same update, which is why
    // one call must leave at least two reports.
    ASSERT_GE(reported.size(), 2u);
    EXPECT_EQ(reported.front(), (Size{380, 1}));
    const double measured = reported.back().height;
    EXPECT_GT(measured, 300);

    // A short budget keeps the panel at the budget; the content scrolls.
    limits.availableSize.set({420, 240});
    d().update();
    EXPECT_EQ(reported.back(), (Size{380, 240}));
    // A scroll that is taken up shows that the part cut off at 240 points can still be reached.
    EXPECT_TRUE(d().scroll({190, 380}, 0, 200));
}

TEST_F(SessionPanel, EndingAFocusAsksAndOnlyTheQuickPanelClosesAfterwards) {
    launch();
    c().startFocus();
    for (bool quick : {false, true}) {
        // The first pass ends its focus, so the quick panel's pass needs a new one.
        if (!c().activeSession().get()) c().startFocus();
        showPanel(quick);
        d().tap(d().label("Cancel Session"));
        ASSERT_EQ(d().presentations().size(), 1u);
        d().tap(d().label("Keep Focusing"));
        EXPECT_TRUE(d().presentations().empty());
        EXPECT_TRUE(c().activeSession().get());
        d().tap(d().label("Cancel Session"));
        // Closing the question without choosing a button has to count as keeping the focus, just
        // like Keep Focusing.
        d().presentations().front()->dismiss();
        d().update();
        EXPECT_TRUE(c().activeSession().get());
        d().tap(d().label("Cancel Session"));
        d().tap(d().label("End Focus"));
        EXPECT_FALSE(c().activeSession().get());
    }
    EXPECT_EQ(finished, 1);    // the popover's host does nothing with it
    EXPECT_EQ(dismissed, 1);   // the quick panel closed once, after the cancel
}

TEST_F(SessionPanel, BreakAndPresetEndingsCloseTheQuickPanelButPausingNever) {
    launch();
    completeFocus();
    showPanel(true);
    // Skipping leaves neither a session nor a pending break, so the quick panel has nothing more
    // to show and closes at once, without a question.
    d().tap(d().text("Skip break"));
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(c().pendingBreakKind().get());

    completeFocus();
    showPanel(true);
    d().tap(d().text("Start 5 min break"));
    EXPECT_EQ(dismissed, 2);
    ASSERT_TRUE(c().activeSession().get());
    EXPECT_EQ(c().activeSession().get()->kind, SessionKind::shortBreak);

    showPanel(true);
    // Return presses the primary button, which pauses while a session runs. The count stays at 2
    // because the session still exists.
    d().key(keys::returnKey);   // pausing the break
    EXPECT_TRUE(paused());
    EXPECT_EQ(dismissed, 2);
    // Clears the paused break away before the preset's first round begins.
    c().cancelSession();

    classicRound(1);
    showPanel(true);
    d().tap(d().label("End Preset"));
    d().tap(d().label("Keep Running"));
    EXPECT_TRUE(c().activeTimerPresetRun().get());
    EXPECT_EQ(dismissed, 2);
    d().tap(d().label("End Preset"));
    // The confirming button has the same label as the one that opens the question: the first tap
    // asks, the second one answers. Keep Running above left the count at 2, so the 3 comes from
    // this answer alone.
    d().tap(d().label("End Preset"));
    EXPECT_FALSE(c().activeTimerPresetRun().get());
    EXPECT_EQ(dismissed, 3);
}

TEST_F(SessionPanel, AnyOfTheThreeReduceMotionSourcesStopsTheRing) {
    launch();
    // The argument is one source, the saved wallpaper setting and the controller's system flag are
    // the other two. Each is switched on while the others are off, so one source cannot hide that
    // another is ignored.
    EXPECT_FALSE(panel().reducesMotion(false));
    EXPECT_TRUE(panel().reducesMotion(true));
    auto settings = c().wallpaperSettings().get();
    settings.reduceMotion = true;
    c().saveWallpaperSettings(settings);
    EXPECT_TRUE(panel().reducesMotion(false));
    settings.reduceMotion = false;
    c().saveWallpaperSettings(settings);
    c().setSystemReduceMotionEnabled(true);
    EXPECT_TRUE(panel().reducesMotion(false));
    c().setSystemReduceMotionEnabled(false);

    // The arc glides to a new progress, or jumps there when motion is reduced.
    c().startFocus();
    for (bool reduced : {false, true}) {
        c().setSystemReduceMotionEnabled(reduced);
        showPanel();
        d().update();
        // The clock jumps a tenth of the way and the next tick publishes it at once.
        engine.loop.sleep(149);
        // 149 seconds slept and 1 advanced make 150 of the 1500 seconds in a 25-minute focus, a
        // large enough step in progress for the arc to move.
        engine.loop.advance(1);
        d().update();
        // Read straight after the update, before the loop runs on and a glide could finish.
        EXPECT_EQ(d().graph().isAnimating(), !reduced);
        c().togglePause();
        c().togglePause();
        c().cancelSession();
        // The second pass needs a fresh session, so that its arc also starts from the beginning
        // and makes the same jump.
        c().startFocus();
    }
}

// ---- The running layout

TEST_F(SessionPanel, TheRingGrowsASproutIntoASaplingAtHalfWay) {
    launch();
    c().startFocus();
    auto p = now();
    TreeSpecies species = TreeSpecies::resolve("oak");
    species.sproutAssetPath = "sprout.png";
    species.saplingAssetPath = "sapling.png";
    p.rewardSpecies = species;
    // The change comes at exactly one half: 0.49 still shows the sprout and 0.5 already the
    // sapling.
    p.progress = 0.49;
    EXPECT_EQ(panel().ringTreeImage(p), "sprout.png");
    p.progress = 0.5;
    EXPECT_EQ(panel().ringTreeImage(p), "sapling.png");
    // A species need not have a sapling picture; past half way the ring then falls back to the
    // species' main picture.
    species.saplingAssetPath.reset();
    p.rewardSpecies = species;
    EXPECT_EQ(panel().ringTreeImage(p), species.assetPath);
}

TEST_F(SessionPanel, RunningFocusReadsItsStatusDetailAndWhatComesNext) {
    launch();
    c().setFocusIntention("Draft the intro");
    c().startFocus();
    EXPECT_EQ(status(), "In focus");
    // The 25 minutes end at 2:30 PM, so the fixture's clock stands at 2:05 PM. Pausing below drops
    // the end time, since it would move with every second of the pause.
    EXPECT_EQ(detail(), "of 25 min · ends 2:30 PM\nDraft the intro");
    EXPECT_EQ(upNext(), (Items{{"A break", "when you are ready"}}));

    c().togglePause();
    EXPECT_EQ(status(), "Paused");
    EXPECT_EQ(detail(), "of 25 min\nDraft the intro");
    showPanel();
    EXPECT_TRUE(isShown("PAUSED"));
    // The status dot has no label to search for, so its width of 7 picks it out among the shapes.
    auto dot = d().findAll([](const Node& n) { return n.kind() == NodeKind::shape && n.frame().width == 7; });
    ASSERT_FALSE(dot.empty());
    // The running layout takes its colors for the dark scheme although this test sets none; the
    // waiting layout further down is checked against light.
    EXPECT_EQ(*dot.front().fill(), OrvanePalette::amber().resolve(ColorScheme::dark));
    auto resume = d().text("Resume");
    ASSERT_TRUE(resume);
    // The symbol is the label's sibling, so the search starts from the parent they share.
    EXPECT_EQ(symbolIn(resume.parent()), "play.fill");
    auto sprite = d().findAll([](const Node& n) { return n.kind() == NodeKind::canvas; });
    ASSERT_FALSE(sprite.empty());
    EXPECT_DOUBLE_EQ(sprite.front().opacity(), 0.6);
    // The popover has only the open button.
    EXPECT_TRUE(d().label("Open focus view"));
    EXPECT_FALSE(d().label("Close Quick Focus"));
    d().tap(d().label("Open focus view"));
    EXPECT_EQ(navigated, (std::vector<Destination>{Destination::today}));
}

TEST_F(SessionPanel, AnEmptyIntentionAddsNoLine) {
    launch();
    c().setFocusIntention("");
    c().startFocus();
    EXPECT_EQ(detail(), "of 25 min · ends 2:30 PM");
}

TEST_F(SessionPanel, BreaksShowTheCupAndNoTaskOrListOutsideARoutine) {
    launch();
    completeFocus();
    c().startBreak();
    EXPECT_EQ(status(), "Short Break");
    EXPECT_EQ(upNext(), Items{});
    showPanel();
    EXPECT_TRUE(isShown("SHORT BREAK"));
    EXPECT_FALSE(d().text("Up next"));
    // A break grows no tree, so there is no picture and the ring holds the cup instead, exactly
    // once.
    EXPECT_FALSE(panel().ringTreeImage(now()));
    EXPECT_EQ(d().findAll([](const Node& n) { return n.kind() == NodeKind::symbol && dynamic_cast<const SymbolNode&>(n).name() == "cup.and.saucer.fill"; }).size(), 1u);
    EXPECT_TRUE(d().label("End Break"));
}

TEST_F(SessionPanel, RoutineRoundsListTheBreakAndTheNextRound) {
    launch();
    classicRound(2);
    EXPECT_EQ(status(), "In focus · Round 2 of 4");
    // From 2:05 PM, round 1 runs to 2:30, its break to 2:35 and round 2 to 3:00, which is when the
    // listed break begins. The next focus has no time because it waits for the user.
    EXPECT_EQ(upNext(), (Items{{"Break", "5 min · 3:00 PM"}, {"Focus, round 3", "25 min · waits for you"}}));

    finish();   // round 2's break runs
    // The break has moved from the list into the ring, so only what follows it remains. The status
    // still counts the break as part of round 2.
    EXPECT_EQ(upNext(), (Items{{"Focus, round 3", "25 min · waits for you"}}));
    c().togglePause();
    EXPECT_EQ(status(), "Short Break · Paused · Round 2 of 4");
}

TEST_F(SessionPanel, ThePausedLongBreakAndTheLastBreakOfARoutine) {
    launch();
    classicRound(3);
    auto longBreak = now();
    // A long break is not reached here; only the copy's mode is replaced. That suffices because
    // statusText takes the mode and the paused flag from its arguments, while the round number
    // still comes from the run under way.
    longBreak.mode = FloatingTimerPresentation::Mode::breakPaused(SessionKind::longBreak);
    EXPECT_EQ(panel().statusText(longBreak, true), "Long Break · Paused · Round 3 of 4");
    c().endTimerPreset();

    classicRound(4);
    finish();   // the last round's break
    const auto end = now().scheduledEndDate;
    ASSERT_TRUE(end);
    // After the fourth and last round no focus follows, so the list names the routine's end, at
    // the moment the running break ends.
    EXPECT_EQ(upNext(), (Items{{"Routine complete", sessionEndTimeFormatter(*end)}}));
}

// ---- Between sessions

TEST_F(SessionPanel, AfterAPlantedFocusTheBreakWaitsWithTheSessionsTask) {
    launch();
    completeFocus();
    const auto p = now();
    const auto grown = c().worldState().get().objects.back();
    // The headline names whichever species was grown, so the expected text is built from the
    // newest world object and not written out.
    const std::string planted = TreeSpecies::resolve(grown.treeSpeciesID).name + " planted";
    EXPECT_EQ(panel().completionHeadline(p), planted);
    EXPECT_EQ(panel().completionDetail(p), "Short Break · 5 min, when it fits your flow.");
    EXPECT_EQ(panel().primaryButtonTitle(p.primaryAction), "Start 5 min break");
    showPanel();
    EXPECT_TRUE(isShown("FOCUS COMPLETE"));
    EXPECT_TRUE(isShown(planted));
    EXPECT_TRUE(isShown("Skip break"));
    // Components are told apart by their type name, which may carry more than the bare name, hence
    // the search for a part of it.
    EXPECT_TRUE(d().findAll([](const Node& n) { return n.kind() == NodeKind::component && std::string(n.kindName()).find("SessionTaskCard") != std::string::npos; }).size() == 1);
    // Return presses the primary button here too, but between sessions that starts the break. The
    // popover reports this through finished.
    d().key(keys::returnKey);
    ASSERT_TRUE(c().activeSession().get());
    EXPECT_EQ(c().activeSession().get()->kind, SessionKind::shortBreak);
    EXPECT_EQ(finished, 1);
}

TEST_F(SessionPanel, ACountdownTakesTheDetailsPlace) {
    launch();
    auto settings = c().settings().get();
    // Has to be saved before the focus completes, because completion is what starts the countdown.
    settings.autoStartBreak = true;
    c().saveTimerSettings(settings);
    completeFocus();
    ASSERT_TRUE(c().autoStartCountdown().get());
    EXPECT_EQ(panel().countdownStatus(), c().statusText().get());
    showPanel();
    EXPECT_TRUE(isShown(c().statusText().get()));
    EXPECT_FALSE(d().text("Short Break · 5 min, when it fits your flow."));
}

TEST_F(SessionPanel, ARoutineWaitingForItsNextRound) {
    storeLinkedTasks();
    launch();
    loadTaskLists();
    classicRound(2);
    finish();
    // The first finish ends round 2's focus, the second its break; the run then stops and waits.
    finish();   // round 3 awaits
    const auto p = now();
    ASSERT_EQ(p.mode.value, FloatingTimerPresentation::Mode::Case::presetFocusReady);
    EXPECT_EQ(panel().completionHeadline(p), "Focus 3 of 4 ready");
    EXPECT_EQ(panel().completionDetail(p), "The next focus starts when you are ready.");
    EXPECT_EQ(panel().primaryButtonTitle(p.primaryAction), "Start 25 min focus");
    showPanel();
    EXPECT_TRUE(isShown(platform::text::uppercased(classic().name)));
    // A finished single focus shows its task on a card; a routine about to start another focus
    // offers the choice of a task instead.
    EXPECT_TRUE(d().findAll([](const Node& n) { return std::string(n.kindName()).find("SessionTaskCard") != std::string::npos; }).empty());
    EXPECT_FALSE(d().findAll([](const Node& n) { return std::string(n.kindName()).find("TaskSelectionButton") != std::string::npos; }).empty());
    auto end = d().text("End routine\u2026");
    ASSERT_TRUE(end);
    EXPECT_EQ(*end.fill(), OrvanePalette::coral().resolve(ColorScheme::light));

    // Without its run record the eyebrow reads ROUTINE.
    auto bare = p;
    c().endTimerPreset();
    // With the run ended there is no round to number, so the headline falls back to the last
    // planted tree. The copy was taken earlier and keeps its other values.
    bare.mode = FloatingTimerPresentation::Mode::presetFocusReady();
    EXPECT_EQ(panel().completionHeadline(bare), TreeSpecies::resolve(c().worldState().get().objects.back().treeSpeciesID).name + " planted");
}

TEST_F(SessionPanel, AStorageErrorOutranksAPresetError) {
    launch();
    completeFocus();
    auto duplicate = classic();
    // Only the id differs, so the refusal rests on what the two presets still share. It leaves the
    // message that the panel shows first.
    duplicate.id = UUID::random();
    EXPECT_FALSE(c().createTimerPreset(duplicate));
    const auto presetError = c().timerPresetErrorMessage().get();
    ASSERT_TRUE(presetError);
    showPanel();
    EXPECT_TRUE(isShown(*presetError));
    // The preset error is not cleared by this test; the storage error has to take its place, not
    // appear beside it.
    c().setPersistenceErrorMessage("ORVANE could not save the current session.");
    d().update();
    EXPECT_TRUE(isShown("ORVANE could not save the current session."));
    EXPECT_FALSE(d().text(*presetError));
}

// ---- Snapshots

struct SessionPanelLooks : SessionPanel {
    void both(const std::string& name, bool quick = false) {
        limits.availableSize.set({440, 900});
        showPanel(quick);
        d().update();
        // The first showing serves to measure. The panel is then shown again at exactly the last
        // reported size, so the picture has no empty border; the update before this line must have
        // run for that size to be final.
        auto size = reported.back();
        show(panel(quick), {size.width, size.height});
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            d().setColorScheme(scheme);
            snapshot(d(), "session-panel-" + name + (scheme == ColorScheme::dark ? "-dark" : "-light"));
        }
    }
};

TEST_F(SessionPanelLooks, Running) {
    launch();
    c().setFocusIntention("Draft the intro");
    c().startFocus();
    // 600 of 1500 seconds is a progress of 0.4, still below the half at which the sprout becomes a
    // sapling.
    engine.loop.advance(600);
    both("running", true);
    c().togglePause();
    both("paused");
    c().cancelSession();
    completeFocus();
    c().startBreak();
    engine.loop.advance(90);
    both("break");
}

TEST_F(SessionPanelLooks, BetweenSessions) {
    launch();
    completeFocus();
    both("break-ready");
    auto settings = c().settings().get();
    settings.autoStartBreak = true;
    c().saveTimerSettings(settings);
    // The break from the first focus is still pending and has to go before another focus is
    // completed, this time with the countdown switched on.
    c().skipBreak();
    completeFocus();
    both("countdown", true);
    c().cancelAutoStartCountdown();
    c().skipBreak();
    classicRound(1);
    finish();
    finish();
    both("preset-ready");
}

} // namespace
} // namespace orvane::session_panel_test

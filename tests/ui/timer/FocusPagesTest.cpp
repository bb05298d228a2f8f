/*
 * Exercises the in-progress and complete pages on a live controller, together with the helpers
 * that pick the latest completed focus and map a raw growth stage. The fixture builds the pages
 * with callbacks that record into its own members; tests show a page, tap or read what is drawn,
 * and then look at the controller. Some texts are also asked of the view directly, without drawing
 * it. Sessions that must exist at start are stored before launch. The last test renders the pages
 * in both colour schemes.
 */
#include "SessionPanelFixture.h"

#include "platform/ui/Presentation.h"
#include "support/SnapshotSupport.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/FocusCompleteView.h"
#include "ui/timer/FocusInProgressView.h"
#include "ui/timer/SessionSurfaceTexts.h"

#include <gtest/gtest.h>

namespace orvane::focus_pages_test {
namespace {

using namespace platform::ui;

// Planned and runtime lengths stay at 1500 s whatever `actual` is, so a test can tell which of
// them a text is built from. `end` is optional to allow a completed session without an end.
FocusSession completed(Date start, std::optional<Date> end, double actual) {
    FocusSession s;
    s.id = UUID::random();
    s.kind = SessionKind::focus;
    s.status = SessionStatus::completed;
    s.startedAt = start;
    s.endedAt = end;
    s.plannedDurationSeconds = 1500;
    s.runtimeDurationSeconds = 1500;
    s.actualDurationSeconds = actual;
    return s;
}

// The start only stands in for a missing end and does not break ties. `a` and `b` both end at t +
// 600 and `b` starts 60 s earlier, yet whichever is listed first wins.
TEST(LatestCompletedFocusSession, RanksByEndThenStartAndKeepsTheFirstOfEqualTimes) {
    const Date t = testing::utc(2026, 3, 2, 9);
    auto a = completed(t, t + 600, 600), b = completed(t - 60, t + 600, 660);
    // Ranks by its start, t + 900, which is later than the end of `a`.
    auto noEnd = completed(t + 900, std::nullopt, 0);
    // This break and the cancelled focus below end later than the others, so either would win if
    // its kind or status were overlooked.
    auto breakSession = completed(t + 5000, t + 5300, 300);
    breakSession.kind = SessionKind::shortBreak;
    auto cancelled = completed(t + 5000, t + 5300, 300);
    cancelled.status = SessionStatus::cancelled;
    EXPECT_FALSE(latestCompletedFocusSession({}));
    EXPECT_FALSE(latestCompletedFocusSession({breakSession, cancelled}));
    EXPECT_EQ(latestCompletedFocusSession({a, b})->id, a.id);
    EXPECT_EQ(latestCompletedFocusSession({b, a})->id, b.id);
    EXPECT_EQ(latestCompletedFocusSession({a, noEnd, breakSession, cancelled})->id, noEnd.id);
}

// A raw value outside 0 to 2 gives an empty result; it is not clamped to the nearest stage.
TEST(FocusGrowthStage, RawValuesBeyondGrownGiveNoStage) {
    EXPECT_EQ(focusGrowthStage(0), FocusGrowthStage::sprout);
    EXPECT_EQ(focusGrowthStage(2), FocusGrowthStage::grown);
    EXPECT_FALSE(focusGrowthStage(3));
    EXPECT_FALSE(focusGrowthStage(-1));
}

// The page callbacks capture `this`, so a page built here must not outlive the fixture.
struct FocusPages : testing::SessionSurfaceFixture {
    int soundSettingsOpened = 0;
    std::vector<UUID> rewardsShown;
    FocusInProgressView inProgress() { return FocusInProgressView{c(), [this] { ++soundSettingsOpened; }}; }
    FocusCompleteView complete() { return FocusCompleteView{c(), [this](const UUID& id) { rewardsShown.push_back(id); }}; }
    // Marker fills of the round row, left to right.
    std::vector<RGBA> markers() {
        std::vector<RGBA> fills;
        // The size of 34 by 6 is what singles the markers out. If the page draws them at another
        // size, this list comes back empty and the size here has to follow.
        for (auto& shape : d().findAll([](const Node& n) { return n.kind() == NodeKind::shape && n.frame().width == 34 && n.frame().height == 6; }))
            fills.push_back(*shape.fill());
        return fills;
    }
    // The growth cells' labels and opacities.
    std::vector<std::pair<std::string, double>> cells(const std::string& species) {
        std::vector<std::pair<std::string, double>> list;
        // A label that is not on the page is skipped, so the list also tells whether the first
        // cell reads "Sprouting" or "Sprout".
        for (const char* label : {"Sprouting", "Sprout", "Growing"})
            if (auto t = d().text(label); t) list.push_back({label, t.opacity()});
        // Takes the last text with the species' name as the final cell, so at least one must be on
        // the page.
        list.push_back({species, d().texts(species).back().opacity()});
        return list;
    }
};

// The current cell has full opacity, those ahead 0.35 and those passed 0.5. At 300 of 1500 s the
// first cell is current; at 750 s the middle one is, and the first changes its label from
// "Sprouting" to "Sprout".
TEST_F(FocusPages, TheInProgressPageGrowsTheTreeWithTheProgress) {
    launch();
    c().startFocus();
    const std::string species = TreeSpecies::resolve(c().settings().get().selectedTreeSpeciesID).name;
    engine.loop.advance(300);   // 0.2
    show(inProgress(), {1000, 900});
    EXPECT_EQ(cells(species), (std::vector<std::pair<std::string, double>>{{"Sprouting", 1}, {"Growing", 0.35}, {species, 0.35}}));
    EXPECT_EQ(d().accessibilityElement(species + ", sprouting").label, species + ", sprouting");
    driver.reset();
    engine.loop.advance(450);   // 0.5
    show(inProgress(), {1000, 900});
    EXPECT_EQ(cells(species), (std::vector<std::pair<std::string, double>>{{"Sprout", 0.5}, {"Growing", 1}, {species, 0.35}}));
    EXPECT_EQ(d().accessibilityElement(species + ", growing").label, species + ", growing");
    EXPECT_TRUE(isShown("FOCUS · ENDS 2:30 PM"));
    // The text resolves in the dark scheme although the test sets none, which is why the marker
    // test resolves its colours as dark too.
    EXPECT_EQ(d().text("FOCUS · ENDS 2:30 PM").colorScheme(), ColorScheme::dark);

    c().togglePause();
    d().update();
    // The status line is in mixed case; the page draws it in capitals.
    EXPECT_EQ(inProgress().statusLine(presentation()), "Focus · Paused");
    EXPECT_TRUE(isShown("FOCUS · PAUSED"));
}

TEST_F(FocusPages, TheChipNamesProjectAndRoutineAndTheSoundButtonOnlyWhileSoundIsOn) {
    launch();
    c().startFocus();
    auto p = presentation();
    ASSERT_TRUE(p.project);
    EXPECT_EQ(inProgress().chipTitle(p), p.project->name + " · Custom focus");
    // Changes just this copy of the presentation, so the controller keeps its project.
    p.project.reset();
    EXPECT_EQ(inProgress().chipTitle(p), "Custom focus");

    show(inProgress(), {1000, 900});
    // The button is looked up by its help text, since its label depends on the chosen noise.
    EXPECT_TRUE(d().findAll([](const Node& n) { return n.help == std::optional<std::string>("Sound settings"); }).empty());
    auto settings = c().wallpaperSettings().get();
    settings.focusSound.isEnabled = true;
    settings.focusSound.noiseKind = FocusSoundKind::brown;
    c().saveWallpaperSettings(settings);
    d().update();
    d().tap(d().text("Brown noise"));
    EXPECT_EQ(soundSettingsOpened, 1);
}

TEST_F(FocusPages, RoundMarkersCountDoneRoundsAndTheCurrentOne) {
    launch();
    const RGBA moss = OrvanePalette::fixedMoss().resolve(ColorScheme::dark);
    const RGBA current = OrvanePalette::fixedMoss().opacity(0.55).resolve(ColorScheme::dark);
    const RGBA ahead = OrvanePalette::fixedCream().opacity(0.2).resolve(ColorScheme::dark);
    classicRound(2);
    show(inProgress(), {1000, 900});
    // In the focus of round 2 one round is done, the second is current and two lie ahead.
    EXPECT_EQ(markers(), (std::vector<RGBA>{moss, current, ahead, ahead}));
    EXPECT_EQ(d().accessibilityElement("Focus 2 of 4").label, "Focus 2 of 4");
    // The clock starts at 2:05 PM, and 25 + 5 + 25 minutes lead to 3:00.
    EXPECT_EQ(inProgress().statusLine(presentation()), "Round 2 of 4 · ends 3:00 PM");
    finish();   // round 2's break
    show(inProgress(), {1000, 900});
    // A round counts as done as soon as its focus ends, so during its break no marker has the
    // current colour.
    EXPECT_EQ(markers(), (std::vector<RGBA>{moss, moss, ahead, ahead}));
    EXPECT_TRUE(inProgress().statusLine(presentation()).starts_with("Short Break · Round 2 of 4 · ends "));
    c().endTimerPreset();

    TimerPreset single;
    single.focusMinutes = 25;
    single.breakMinutes = 5;
    single.projectID = work;
    single.id = UUID::random();
    single.name = "Single";
    single.roundCount = 1;
    ASSERT_TRUE(c().createTimerPreset(single));
    c().selectTimerPreset(single.id);
    c().startFocus();
    show(inProgress(), {1000, 900});
    // A preset of a single round still draws its marker.
    EXPECT_EQ(markers().size(), 1u);
}

TEST_F(FocusPages, EndingABreakActsAtOnceEndingAFocusAsks) {
    launch();
    completeFocus();
    c().startBreak();
    show(inProgress(), {1000, 900});
    d().tap(d().label("End Break"));
    EXPECT_FALSE(c().activeSession().get());

    c().startFocus();
    d().update();
    d().tap(d().label("Cancel Session"));
    // The tap has only opened the question; the session must stay active until "End Focus" is
    // chosen in it.
    ASSERT_EQ(d().presentations().size(), 1u);
    EXPECT_TRUE(c().activeSession().get());
    d().tap(d().label("End Focus"));
    EXPECT_FALSE(c().activeSession().get());
}

TEST_F(FocusPages, ABreakWithoutAPlantedTreeIsAQuietMoment) {
    openStore();
    FocusSession running;
    running.id = UUID::random();
    running.kind = SessionKind::shortBreak;
    running.status = SessionStatus::running;
    // Both starts are set to now, so none of the 300 s has passed at launch and the break ends at
    // 2:10 PM.
    running.startedAt = engine.now();
    running.lastStartedAt = engine.now();
    running.plannedDurationSeconds = 300;
    running.runtimeDurationSeconds = 300;
    storeSession(running);
    launch();
    ASSERT_TRUE(c().activeSession().get());
    show(inProgress(), {1000, 900});
    EXPECT_TRUE(isShown("Take a quiet moment"));
    EXPECT_TRUE(isShown("SHORT BREAK · ENDS 2:10 PM"));
}

TEST_F(FocusPages, TheCompletePageWithAnEmptyHistory) {
    launch();
    show(complete(), {1000, 900});
    EXPECT_TRUE(isShown("Focus complete"));
    // With no tree planted yet, the page falls back to the species selected in the settings.
    EXPECT_TRUE(d().label(TreeSpecies::resolve(c().settings().get().selectedTreeSpeciesID).name));
    EXPECT_FALSE(d().text("Show in Chapter Overview"));
    // Without a completed session in the history there is no detail, not even one of 0 minutes.
    EXPECT_FALSE(complete().detailLine(nullptr));
    EXPECT_TRUE(d().findAll([](const Node& n) { return std::string(n.kindName()).find("SessionTaskCard") != std::string::npos; }).empty());
}

TEST_F(FocusPages, TheDetailRoundsMinutesAndNamesTheTreesPlaceInItsWorld) {
    // The 89 s session must be in the store before launch so that the page finds it as the latest
    // completed focus; 89 s is 1.48 minutes and reads as 1.
    openStore();
    const Date t = testing::utc(2026, 3, 1, 9);
    auto session = completed(t, t + 89, 89);
    session.projectId = work;
    storeSession(session);
    launch();
    const std::string project = c().projectName(work);
    EXPECT_EQ(*complete().detailLine(nullptr), "1 min for " + project);
    // 90 s is exactly 1.5 minutes and rounds up to 2, a negative length counts as 0, and 1499.4 s
    // is just short of 25 and rounds to it.
    for (auto [actual, minutes] : {std::pair{90.0, "2 min"}, {-30.0, "0 min"}, {1499.4, "25 min"}}) {
        session.actualDurationSeconds = actual;
        // Ends a second later on each pass, so the changed session ranks as the latest.
        session.endedAt = *session.endedAt + 1;
        storeSession(session);
        relaunch();
        EXPECT_EQ(*complete().detailLine(nullptr), minutes + (" for " + project));
    }

    WorldObject lost;
    lost.id = UUID::random();
    // An id the registry does not know: the line still gives a place, 1 of 500, and names the
    // world as unavailable.
    lost.worldID = "atlantis";
    lost.createdAt = t;
    lost.createdFromSessionId = session.id;
    EXPECT_EQ(*complete().detailLine(&lost), "25 min for " + project + " · tree 1 of 500 in Unavailable World");

    completeFocus();
    const auto& grown = c().worldState().get().objects.back();
    const auto* world = c().worldRegistry().definition(grown.worldID);
    ASSERT_TRUE(world);
    show(complete(), {1000, 900});
    EXPECT_TRUE(isShown(TreeSpecies::resolve(grown.treeSpeciesID).name + " planted"));
    EXPECT_TRUE(isShown("25 min for " + c().projectName(c().activeSession().get() ? std::nullopt : latestCompletedFocusSession(c().sessionHistory().get())->projectId) +
                        " · tree " + std::to_string(chapterPosition(grown, c().worldState().get().objects)) + " of 500 in " + world->displayName));
    EXPECT_TRUE(isShown("Next: short break"));
    d().tap(d().text("Show in Chapter Overview"));
    // The callback must receive the id of the tree just planted, not that of its session.
    EXPECT_EQ(rewardsShown, std::vector<UUID>{grown.id});
}

TEST_F(FocusPages, ARoutineReadyForItsThirdRound) {
    launch();
    classicRound(3);
    c().cancelSession();   // back to round 3 waiting
    // The test needs a run that waits for round 3. If cancelling did not lead there, the run is
    // started over and taken through the focus and the break of round 2.
    if (!c().activeTimerPresetRun().get() || c().activeTimerPresetRun().get()->phase != TimerPresetRunPhase::awaitingFocus) {
        c().endTimerPreset();
        classicRound(2);
        finish();
        finish();
    }
    const auto& run = *c().activeTimerPresetRun().get();
    ASSERT_EQ(run.phase, TimerPresetRunPhase::awaitingFocus);
    ASSERT_EQ(run.currentRound, 3);
    const auto p = presentation();
    // The headline names the coming round, 3, while the summary counts the finished ones, 2.
    EXPECT_EQ(complete().headline(p, nullptr), "Focus 3 of 4 ready");
    EXPECT_EQ(complete().roundSummary(), "Round 2 of 4 done");
    EXPECT_EQ(FocusCompleteView::nextStep(p), "Next: focus");
    show(complete(), {1000, 900});
    EXPECT_TRUE(d().findAll([](const Node& n) { return std::string(n.kindName()).find("SessionTaskCard") != std::string::npos; }).empty());
    // Only ending the routine asks first.
    d().tap(d().text("End routine\u2026"));
    // The run must survive the tap until "End Preset" confirms it.
    ASSERT_EQ(d().presentations().size(), 1u);
    EXPECT_TRUE(c().activeTimerPresetRun().get());
    d().tap(d().label("End Preset"));
    EXPECT_FALSE(c().activeTimerPresetRun().get());
}

// Unlike cancelling a focus, skipping a pending break takes effect with a single tap, without a
// question.
TEST_F(FocusPages, TheBreakReadyPageSkipsAtOnce) {
    launch();
    completeFocus();
    show(complete(), {1000, 900});
    d().tap(d().text("Skip break"));
    EXPECT_FALSE(c().pendingBreakKind().get());
}

// ---- Snapshots

struct FocusPagesLooks : FocusPages {
    // Shows the view once and only switches the scheme, so both images come from the same state.
    // They are named `focus-page-<name>-light` and `-dark`.
    void both(View view, const std::string& name) {
        show(std::move(view), {1000, 820});
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            d().setColorScheme(scheme);
            snapshot(d(), "focus-page-" + name + (scheme == ColorScheme::dark ? "-dark" : "-light"));
        }
    }
};

TEST_F(FocusPagesLooks, InProgressAndComplete) {
    launch();
    classicRound(2);
    auto settings = c().wallpaperSettings().get();
    settings.focusSound.isEnabled = true;
    c().saveWallpaperSettings(settings);
    // 800 of 1500 s is just past the middle of the focus, where the tree is growing.
    engine.loop.advance(800);
    both(inProgress(), "in-progress");
    finish();
    both(inProgress(), "in-progress-break");
    // Ends the run and clears the preset, so that the next focus is a plain one and leaves its
    // break pending for the last image.
    c().endTimerPreset();
    c().selectTimerPreset(std::nullopt);
    completeFocus();
    both(complete(), "break-ready");
}

} // namespace
} // namespace orvane::focus_pages_test

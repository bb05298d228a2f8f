/*
 * Renders the sidebar's focus card over a live controller and checks its look and its buttons
 * against the controller's state. A test brings the controller to a state on the fixture's manual
 * run loop, then reads texts, fills and accessibility labels from the rendered tree, or taps a
 * button by its label and reads the controller back. The view driver is made on first use and
 * dropped before sessions are run to their end or the program is relaunched. The last test hosts
 * the card in a headless window instead, because it measures which pixels a clock tick repaints.
 */
#include "ui/timer/TimerFixture.h"

#include "platform/display/HeadlessHost.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "ui/dashboard/DashboardSidebarFocusCard.h"
#include "ui/design/DesignTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

using namespace platform::ui;
namespace display = platform::display;
using test::describe;

// The card as the sidebar holds it: 208 points wide, at the top of its column.
struct FocusCard : testing::TimerFixture {
    int opened = 0;
    // Null until `d()` is called. As a member of the derived fixture it is destroyed before the
    // base, so the card goes before the controller and run loop it refers to.
    std::unique_ptr<ViewDriver> driver;

    View card() {
        return VStack({DashboardSidebarFocusCard{&c(), [this] { ++opened; }}, Spacer(0)}).frame(208, 340, Alignment::top());
    }
    // The driver redraws the card on every tick it sees, so tests that let long sessions run drop
    // it first and show a fresh card afterwards.
    ViewDriver& d() {
        if (!driver) driver = std::make_unique<ViewDriver>(card(), Size{208, 340}, Environment{}.withRunLoop(engine.loop));
        return *driver;
    }

    // The card's own background: the largest filled shape.
    std::string cardFill() {
        // Starts empty, so the first filled shape is taken whatever its size. The comparison is
        // strict: of two shapes with equal area the earlier one stays.
        Inspected largest;
        for (auto& s : test::shapesUnder(d().root()))
            if (s.fill() && (!largest || s.frame().width * s.frame().height > largest.frame().width * largest.frame().height)) largest = s;
        return describe(*largest.fill());
    }
    // The labels of the card's buttons, in order.
    std::vector<std::string> buttons() {
        std::vector<std::string> labels;
        // A `std::function` so that the lambda can call itself by name. A button is recorded
        // before its children are walked, which gives the order the tests compare against.
        std::function<void(const std::vector<AccessibilityElement>&)> walk = [&](const std::vector<AccessibilityElement>& list) {
            for (const auto& e : list) {
                if (e.has(AccessibilityTrait::button)) labels.push_back(e.label);
                walk(e.children);
            }
        };
        walk(d().accessibilityElements());
        return labels;
    }

    // The preset has to be selected before the focus starts: that is what makes the session the
    // first round of a preset run rather than a custom focus.
    void presetFocus() {
        config().selectTimerPreset(classic().id);
        c().startFocus();
    }
    // Runs a whole focus session to its end, so a test that already has a driver resets it before
    // calling this.
    void pendingBreak() {
        c().startFocus();
        finishActiveSession();
    }
};

constexpr const char* lightCardFill = "#EEE7DB";
constexpr const char* runningCardFill = "#2E3A26";

TEST_F(FocusCard, EveryStateOfTheControllerHasItsLookAndButtons) {
    launch();
    struct Case {
        const char* state;
        // Steps on from the state the previous case left, not from idle. The cases form one chain,
        // so moving, removing or inserting one changes what the later ones start from.
        std::function<void()> reach;
        const char* fill;
        std::vector<std::string> buttons;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"idle", [] {}, lightCardFill, {"Start 25 minute focus"}, {"NEXT FOCUS", "25:00", "Custom focus", "Work", "Start focus"}},
        {"focus", [&] { c().startFocus(); }, runningCardFill, {"Pause", "Cancel Session", "Open focus view"}, {"IN FOCUS", "25:00", "Work"}},
        {"paused focus", [&] { c().togglePause(); }, runningCardFill, {"Resume", "Cancel Session", "Open focus view"}, {"PAUSED", "Work"}},
        {"pending break", [&] {
             // The case before left the focus paused; it is resumed here before being run to its
             // end.
             c().togglePause();
             finishActiveSession();
         },
         lightCardFill, {"Start Short Break", "Skip Break"}, {"NEXT · SHORT BREAK", "5 min", "Ready when you are", "Start break"}},
        {"break", [&] { c().startBreak(); }, runningCardFill, {"Pause", "End Break", "Open focus view"}, {"SHORT BREAK", "05:00", "Take a quiet moment"}},
        {"paused break", [&] { c().togglePause(); }, runningCardFill, {"Resume", "End Break", "Open focus view"}, {"SHORT BREAK PAUSED", "Paused"}},
        {"preset focus", [&] {
             // The paused break of the case before is still the active session, so it is cancelled
             // before the preset's first focus starts.
             c().cancelSession();
             presetFocus();
         },
         runningCardFill, {"Pause", "End Preset", "Open focus view"}, {"IN FOCUS", "1 / 4"}},
        {"preset break", [&] { finishActiveSession(); }, runningCardFill, {"Pause", "Skip Break", "Open focus view"}, {"SHORT BREAK", "1 / 4"}},
        {"preset round waiting", [&] { finishActiveSession(); }, lightCardFill, {"Start Focus", "End Preset"},
         {"CLASSIC 25/5", "Focus 2 of 4 ready", "Start when you are ready", "Start focus"}},
    };
    // Within this loop `c` is the case and hides the fixture's `c()`. The `reach` lambdas were
    // written outside it and still call the controller.
    for (const auto& c : cases) {
        driver.reset();
        c.reach();
        // The scheme belongs to the driver, and the reset above means a new one for each case, so
        // it has to be set again each time.
        d().setColorScheme(ColorScheme::light);
        EXPECT_EQ(cardFill(), c.fill) << c.state;
        EXPECT_EQ(buttons(), c.buttons) << c.state;
        // The buttons must match exactly and in order, while the texts are a selection: other text
        // on the card does not fail the case.
        for (const auto& text : c.texts) EXPECT_FALSE(d().texts(text).empty()) << c.state << ": " << text;
    }
}

TEST_F(FocusCard, TheButtonsRunTheirControllerOperations) {
    launch();
    d().tap(d().label("Start 25 minute focus"));
    ASSERT_TRUE(c().activeSession().get());
    d().tap(d().label("Pause"));
    EXPECT_EQ(active().status, SessionStatus::paused);
    d().tap(d().label("Resume"));
    EXPECT_EQ(active().status, SessionStatus::running);
    d().tap(d().label("Open focus view"));
    // Opening the focus view just runs the callback. The session goes on, which is why the card
    // still offers Cancel Session for the next tap.
    EXPECT_EQ(opened, 1);
    d().tap(d().label("Cancel Session"));
    EXPECT_FALSE(c().activeSession().get());
    EXPECT_EQ(c().statusText().get(), "Session cancelled");

    driver.reset();
    pendingBreak();
    d().tap(d().label("Start Short Break"));
    ASSERT_TRUE(c().activeSession().get());
    EXPECT_EQ(active().kind, SessionKind::shortBreak);
    d().tap(d().label("End Break"));
    EXPECT_FALSE(c().activeSession().get());

    driver.reset();
    pendingBreak();
    d().tap(d().label("Skip Break"));
    EXPECT_FALSE(c().pendingBreakKind().get());
    EXPECT_EQ(c().statusText().get(), "Ready to focus");
}

TEST_F(FocusCard, EndingAPresetAlwaysAsksAndOnlyTheDialogEndsIt) {
    launch();
    presetFocus();
    d().tap(d().label("End Preset"));
    ASSERT_EQ(d().presentations().size(), 1u);
    // The tap has so far only raised the dialog; the run must still be there until the dialog is
    // answered.
    EXPECT_TRUE(c().activeTimerPresetRun().get());
    d().tap(d().label("Keep Running"));
    EXPECT_TRUE(d().presentations().empty());
    EXPECT_TRUE(c().activeTimerPresetRun().get());
    EXPECT_TRUE(c().activeSession().get());

    // The same from the ready look, between rounds.
    driver.reset();
    // The first call ends the focus of round one, after which the preset's break runs by itself.
    // The second ends that break and leaves round two waiting for its start.
    finishActiveSession();
    finishActiveSession();
    ASSERT_EQ(buttons(), (std::vector<std::string>{"Start Focus", "End Preset"}));
    d().tap(d().label("End Preset"));
    ASSERT_EQ(d().presentations().size(), 1u);
    // The card's button and the dialog's carry the same words. The last match is the dialog's, the
    // one that ends the run; the card's would merely ask.
    d().tap(d().texts("End Preset").back());
    EXPECT_TRUE(d().presentations().empty());
    EXPECT_FALSE(c().activeTimerPresetRun().get());
    EXPECT_EQ(c().statusText().get(), "Preset ended");
}

TEST_F(FocusCard, TheNextFocusIsWholeMinutesWithTheSelectedPresetAndProject) {
    launch();
    // Minutes are padded to two digits and never turned into hours: 5 gives "05:00" and 120 gives
    // "120:00".
    for (auto [minutes, shown] : {std::pair{5, "05:00"}, std::pair{120, "120:00"}, std::pair{25, "25:00"}}) {
        config().setFocusMinutes(minutes);
        EXPECT_TRUE(d().text(shown)) << minutes;
        EXPECT_EQ(d().text(shown).font().face, "Caprasimo-Regular");
        EXPECT_TRUE(d().label("Start " + std::to_string(minutes) + " minute focus")) << minutes;
    }
    config().selectProject(study);
    EXPECT_TRUE(d().text("Study"));
    EXPECT_TRUE(d().text("Custom focus"));
    config().selectTimerPreset(classic().id);
    EXPECT_TRUE(d().text("Classic 25/5"));
    EXPECT_FALSE(d().texts("Custom focus").size());
}

TEST_F(FocusCard, ACountdownTakesTheDetailsPlaceAndGoesAway) {
    launch();
    PomodoroSettings settings = c().settings().get();
    // Both flags are needed: this one makes the break count down after the focus, the next makes
    // the focus count down after the break.
    settings.autoStartBreak = true;
    settings.autoStartFocus = true;
    c().saveTimerSettings(settings);
    c().startFocus();
    finishActiveSession();
    ASSERT_TRUE(c().autoStartCountdown().get());
    EXPECT_TRUE(d().text("Short Break starts in 5s"));
    EXPECT_TRUE(d().texts("Ready when you are").empty());
    engine.loop.advance(1);
    EXPECT_TRUE(d().text("Short Break starts in 4s"));

    // The break starts by itself; once it ends, the next focus counts down on the idle card.
    engine.loop.advance(5);
    // One of the five seconds had already passed, so advancing by five goes beyond the remaining
    // four and the break is running by now.
    ASSERT_TRUE(c().activeSession().get());
    driver.reset();
    finishActiveSession();
    ASSERT_TRUE(c().autoStartCountdown().get());
    EXPECT_TRUE(d().text("NEXT FOCUS"));
    EXPECT_TRUE(d().text(c().statusText().get()));
    // Compares the 16 characters up to and including the space before the number, so the check
    // does not depend on the seconds left.
    EXPECT_EQ(c().statusText().get().substr(0, 16), "Focus starts in ");

    c().startFocus();   // ends the countdown
    c().cancelSession();
    EXPECT_TRUE(d().texts("Focus starts in").empty());
    EXPECT_FALSE(c().autoStartCountdown().get());
}

// An empty intention counts as none: "" with the Work project shows "Work". A project id that
// matches no stored project, here a random one, falls through to "Focus in progress".
TEST_F(FocusCard, TheRunningDetailFallsBackFromIntentionToProjectToStatus) {
    struct Case {
        std::optional<std::string> intention;
        std::optional<UUID> project;
        const char* detail;
    };
    const Case cases[] = {
        {"Write the intro", work, "Write the intro"},
        {"", work, "Work"},
        {std::nullopt, study, "Study"},
        {std::nullopt, UUID::random(), "Focus in progress"},
    };
    for (const auto& c : cases) {
        // The session is put in the store as part of the relaunch, so the controller comes up with
        // it already running and the intention and project can be set freely.
        relaunch(1, [&] {
            FocusSession s = testing::runningSession(engine.now(), 1500);
            s.projectId = c.project;
            s.focusIntention = c.intention;
            storeSession(s);
        });
        // The old driver's card was built over the controller as it was before the relaunch, so a
        // fresh card is needed to show the restored session.
        driver.reset();
        EXPECT_TRUE(d().text(c.detail)) << c.detail;
    }
}

TEST_F(FocusCard, APausedBreakIsAmberAndTheRunningLookStaysDarkInTheLight) {
    launch();
    pendingBreak();
    c().startBreak();
    c().togglePause();
    d().setColorScheme(ColorScheme::light);
    EXPECT_EQ(cardFill(), runningCardFill);
    auto status = d().text("SHORT BREAK PAUSED");
    EXPECT_EQ(describe(*status.fill()), "#F5EAD8");
    EXPECT_EQ(describe(*d().text("Paused").fill()), "#F5EAD8@0.82");
    std::vector<std::string> small;
    // A height of at most 7 points picks out the status dot and the progress bar and leaves out
    // the card and its buttons. The dot is drawn first, hence `front()`.
    for (auto& s : test::shapesUnder(d().root()))
        if (s.fill() && s.frame().height <= 7) small.push_back(describe(*s.fill()));
    // The status dot and the progress (over its cream track).
    EXPECT_EQ(small.front(), "#B68B56");
    EXPECT_NE(std::find(small.begin(), small.end(), "#F5EAD8@0.16"), small.end());
    EXPECT_TRUE(d().texts("1 / 4").empty()) << "no round indicator outside a preset";
    // The visible text reads "Paused", but the accessibility value keeps the time left. No time
    // has passed since the five-minute break began, so it is still "05:00".
    EXPECT_EQ(d().accessibilityElement("Time remaining").value, "05:00");

    c().togglePause();
    // Without this `front()` would still be the dot of the paused look.
    small.clear();
    for (auto& s : test::shapesUnder(d().root()))
        if (s.fill() && s.frame().height <= 7) small.push_back(describe(*s.fill()));
    EXPECT_EQ(small.front(), "#AEBF92");
}

TEST_F(FocusCard, ATickOfTheClockRedrawsOnlyTheClockText) {
    launch();
    c().startFocus();
    engine.loop.advance(2);
    display::HeadlessHost host(engine.loop);
    auto content = std::make_shared<ViewContent>(card(), Environment{}.withRunLoop(engine.loop));
    auto window = host.createWindow(display::WindowOptions::normal("Dashboard", {208, 340}));
    window->setContent(content);
    window->show();
    // Lets the first drawing finish, so that the draw counted later belongs to the tick alone.
    engine.loop.runUntilIdle();

    Rect clock, found;
    std::function<void(Node*)> find = [&](Node* node) {
        if (node->accessibility.label == "Time remaining") {
            // Where the clock's text draws: its frame and the ink of its glyphs.
            Node* leaf = node;
            while (!leaf->children().empty()) leaf = leaf->children().front().get();
            // `found` is shared with the test body and overwritten by each walk, so the first
            // result is copied to `clock` before the second walk.
            found = leaf->drawExtent();
        }
        for (auto& child : node->children()) find(child.get());
    };
    find(content->graph().root());
    ASSERT_FALSE(found.isEmpty());
    clock = found;
    double progress = FloatingTimerPresentation::make(c(), engine.now(), false).progress;
    int draws = window->drawCount();
    engine.loop.advance(1);
    engine.loop.runUntilIdle();
    // Had the bar moved, its repaint would lie outside the clock and fail the damage check for a
    // good reason, so the moment chosen must leave the progress exactly equal.
    ASSERT_EQ(FloatingTimerPresentation::make(c(), engine.now(), false).progress, progress) << "the tick must not move the bar";
    // The whole pixels the clock's text drew on before and draws on now.
    find(content->graph().root());
    // The old digits have to be erased as well as the new ones drawn, so the permitted area is the
    // union of both extents.
    clock = clock.united(found);
    // Rounded outwards to whole pixels: an extent from 10.3 to 52.6 becomes 10 to 53, a width of
    // 43.
    clock = Rect(std::floor(clock.minX()), std::floor(clock.minY()), std::ceil(clock.maxX()) - std::floor(clock.minX()),
                 std::ceil(clock.maxY()) - std::floor(clock.minY()));
    EXPECT_EQ(window->drawCount(), draws + 1);
    // With no damage reported the loop below would pass without checking anything.
    ASSERT_FALSE(window->lastDamage().empty());
    // An area equals its intersection with the clock exactly when it lies wholly inside it.
    for (const auto& area : window->lastDamage()) EXPECT_EQ(area.intersection(clock), area) << area.x << "," << area.y << " " << area.width << "×" << area.height;
}

} // namespace
} // namespace orvane

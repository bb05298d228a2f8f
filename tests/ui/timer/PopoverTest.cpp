/*
 * Drives the popover and the Quick Focus panel over a real controller and checks which page each
 * shows, which size it asks for and where the keyboard focus lands. A fixture builds either view
 * with callbacks that only record into vectors and counters, so a dismissal or a requested size
 * changes nothing on screen unless a test acts on it. Tests launch first, then show a view, send
 * keys or taps, and call update() before reading a page that has changed. The last part takes
 * snapshots of the same pages in light and dark.
 */
#include "SessionPanelFixture.h"

#include "platform/foundation/ProcessRunner.h"
#include "platform/observe/NotificationCenter.h"
#include "platform/ui/DynamicTypeSize.h"
#include "support/SnapshotSupport.h"
#include "ui/timer/ContentView.h"
#include "ui/timer/QuickFocusView.h"
#include "updates/ReleaseNotice.h"

#include <gtest/gtest.h>

namespace orvane::popover_test {
namespace {

using namespace platform::ui;
using Size = platform::display::Size;
namespace keys = platform::display::keys;
using platform::display::Modifier;

// The release notice is kept here, outside the view, because a test may build the content several
// times and needs each build to see the same notice state.
struct Popover : testing::SessionSurfaceFixture {
    // This and the runner are declared before the notice built from them, so they are destroyed
    // after it.
    platform::UserDefaults noticeDefaults;
    platform::FakeProcessRunner runner;
    std::unique_ptr<ReleaseNotice> notice;
    int dashboards = 0;

    ContentView content() {
        // Created on the first call and kept: a version announced by a test is still there when
        // the next content() is built. The engine's loop is passed in, so the notice shares the
        // loop that the tests advance.
        if (!notice) notice = std::make_unique<ReleaseNotice>("1.0.0", 1, noticeDefaults, runner, engine.loop);
        return ContentView{c(),
                           limits,
                           *notice,
                           [this](DashboardNavigationState::Destination d) { navigated.push_back(d); },
                           [this] { ++dashboards; },
                           [this] { ++toggled; },
                           [this](Size s) { reported.push_back(s); }};
    }
    QuickFocusView quick() {
        return QuickFocusView{c(),
                              limits,
                              [this](DashboardNavigationState::Destination d) { navigated.push_back(d); },
                              [this] { ++toggled; },
                              [this] { ++dismissed; },
                              [this](Size s) { reported.push_back(s); }};
    }
    ViewDriver& showContent(std::optional<DynamicTypeSize> textSize = std::nullopt) {
        // Assigning the new driver alone would build it while the old one still lives. Resetting
        // first means two drivers never work on the same loop or report into the same vector.
        driver.reset();
        View view = content();
        if (textSize) view = view.environment<DynamicTypeSizeKey>(*textSize);
        driver = std::make_unique<ViewDriver>(view, Size{380, 760}, environment());
        d().update();
        return *driver;
    }
    // The text inside the control that holds the keyboard focus.
    std::string focusedText() {
        // No focus, or a focused control without text, gives an empty string. A check that the
        // text differs from some label therefore also passes when nothing has the focus.
        Node* node = d().graph().focusedNode();
        if (!node) return "";
        auto text = Inspected(node).find([](const Node& n) { return n.kind() == NodeKind::text; });
        return text ? text.text() : "";
    }
    bool showsWelcome() { return isShown("Focus becomes visible"); }
    bool showsStartPanel() { return static_cast<bool>(d().identifier("timer.start")); }
    // The session page offers different controls in different states, so any one of these three
    // marks it. The first is looked up by accessibility label, the other two must be drawn.
    bool showsSessionPanel() { return static_cast<bool>(d().label("Open focus view")) || isShown("Skip break") || isShown("End routine\u2026"); }
};

constexpr const char* growFirstTree = "Grow your first tree \u2014 5 min";

TEST_F(Popover, TheFirstRunWelcomesAndReturnStartsTheFirstTree) {
    launch();
    ASSERT_FALSE(c().hasCompletedOnboarding().get());
    showContent();
    EXPECT_TRUE(showsWelcome());
    EXPECT_TRUE(isShown("Return via the tray or Alt+Super+F"));
    // The whole vector is compared, so a second report, even of the same size, would fail too.
    EXPECT_EQ(reported, std::vector<Size>{Size(320, 342)});
    engine.loop.advance(0);   // the focus lands a turn later
    d().update();
    EXPECT_EQ(focusedText(), growFirstTree);

    // Reopening the popover puts the focus back, even after it moved.
    d().tab();
    EXPECT_NE(focusedText(), growFirstTree);
    // Posted by hand, since the driver has no real popover to open. The focus again needs the
    // zero-length advance below before it can be read.
    platform::NotificationCenter::defaultCenter().post(ContentView::popoverDidOpenNotification);
    engine.loop.advance(0);
    d().update();
    EXPECT_EQ(focusedText(), growFirstTree);

    d().key(keys::returnKey);
    ASSERT_TRUE(c().activeSession().get());
    // The five minutes promised on the button: 5 × 60 = 300 seconds.
    EXPECT_DOUBLE_EQ(c().activeSession().get()->plannedDurationSeconds, 300);
    d().update();
    EXPECT_TRUE(showsSessionPanel());
    EXPECT_FALSE(showsWelcome());
}

TEST_F(Popover, SettingUpFirstShowsTheStartPanelAndItsSize) {
    launch();
    showContent();
    // This path completes onboarding without starting anything, whereas Return on the first button
    // starts a session straight away.
    d().tap(d().text("Set Up First"));
    EXPECT_TRUE(c().hasCompletedOnboarding().get());
    EXPECT_FALSE(c().activeSession().get());
    d().update();
    EXPECT_TRUE(showsStartPanel());
    // Only the last report counts here, because the welcome page has already reported its own
    // size.
    EXPECT_EQ(reported.back(), Size(380, 556));

    d().tap(d().identifier("timer.start"));
    d().update();
    EXPECT_TRUE(showsSessionPanel());   // the popover stays open and follows
}

TEST_F(Popover, ASessionStartedElsewhereOutranksTheWelcome) {
    launch();
    // Started through the controller while onboarding is still open, so the conditions for both
    // pages hold at once and the test shows which one wins.
    c().beginFocusSession(std::nullopt, false);
    ASSERT_FALSE(c().hasCompletedOnboarding().get());
    showContent();
    EXPECT_TRUE(showsSessionPanel());
    EXPECT_FALSE(showsWelcome());
}

TEST_F(Popover, LargeTextWidensTheWelcomeWithinTheAvailableHeight) {
    launch();
    struct Case {
        DynamicTypeSize textSize;
        bool error;
        double available;
        Size size;
    };
    // At xxLarge the width stays 320 and the error line takes the height from 342 to 400. From
    // xxxLarge on the width is 380. The last two cases differ only in the available height: the
    // page wants 518, gets it when 900 is available, and is cut to 480 when only 480 is.
    for (auto [textSize, error, available, size] : {
             Case{DynamicTypeSize::xxLarge, false, 900, {320, 342}},
             Case{DynamicTypeSize::xxLarge, true, 900, {320, 400}},
             Case{DynamicTypeSize::xxxLarge, false, 900, {380, 438}},
             Case{DynamicTypeSize::accessibility3, true, 900, {380, 518}},
             Case{DynamicTypeSize::accessibility3, true, 480, {380, 480}},
         }) {
        // The cases share one controller, so a case without an error has to clear the message left
        // by the one before.
        c().setPersistenceErrorMessage(error ? std::optional<std::string>("ORVANE could not save app preferences.") : std::nullopt);
        limits.availableSize.set({440, available});
        // Without this the exact comparison below would also see the sizes reported by earlier
        // cases.
        reported.clear();
        showContent(textSize);
        EXPECT_EQ(reported, std::vector<Size>{size}) << static_cast<int>(textSize) << " " << error << " " << available;
        if (error) {
            EXPECT_TRUE(isShown("ORVANE could not save app preferences."));
        }
    }
}

// The welcome's message of a failed save, with its cause and what was not done, is read whole.
TEST_F(Popover, TheWelcomeShowsAFailedSavesMessageWhole) {
    launch();
    const std::string message =
        "ORVANE could not save app preferences. The disk that holds your local data is full. No focus session was started.";
    c().setPersistenceErrorMessage(message);
    showContent();
    ASSERT_TRUE(showsWelcome());
    auto text = d().text(message);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text.isTruncated());
    // Within the page the popover shows, at the size it asks for.
    ASSERT_FALSE(reported.empty());
    // The driver opens at 380 by 760, roomier than the welcome asks for. Only at the requested
    // size does it show whether the message still fits, so the frames are read and the truncation
    // is checked again after this.
    d().setSize(reported.back());
    const auto page = d().root().frame(), frame = d().text(message).frame();
    EXPECT_GE(frame.x, page.x);
    EXPECT_LE(frame.x + frame.width, page.x + page.width);
    EXPECT_GE(frame.y, page.y);
    EXPECT_LE(frame.y + frame.height, page.y + page.height);
    EXPECT_FALSE(d().text(message).isTruncated());
}

TEST_F(Popover, TheReleaseBarNeedsRoomAndMoreOfItWithAConnectedTaskList) {
    launch();
    c().completeOnboarding();
    // Built and thrown away: the call is needed only because it creates the notice that the next
    // line uses.
    content();
    notice->setAvailableVersion("1.1.0");
    limits.availableSize.set({440, 620});
    showContent();
    // Asks a freshly built view, which decides from the current limits, notice and task state,
    // while the size below comes from the view on screen.
    EXPECT_TRUE(content().showsReleaseNotice());
    // The bar adds 44 to the start panel: 556 + 44 = 600. A height of 620 is enough for it here,
    // but no longer once a task list is connected; 644 is enough then.
    EXPECT_EQ(reported.back(), Size(380, 600));
    EXPECT_TRUE(showsStartPanel());

    // Connected but with no list shown: the shorter panel, still the connected threshold.
    c().taskSync().state.set(testing::connectedState({}, {}));
    ASSERT_FALSE(c().taskSync().isUsable());
    d().update();
    EXPECT_FALSE(content().showsReleaseNotice());
    EXPECT_EQ(reported.back(), Size(380, 556));
    limits.availableSize.set({440, 644});
    d().update();
    EXPECT_TRUE(content().showsReleaseNotice());
    EXPECT_EQ(reported.back(), Size(380, 600));
}

TEST_F(Popover, APendingBreakOrAWaitingRoutineShowsTheSessionPanel) {
    launch();
    c().completeOnboarding();
    completeFocus();
    showContent();
    EXPECT_TRUE(showsSessionPanel());
    // With the pending break gone and no session active, the same view has to fall back to the
    // start panel.
    c().skipBreak();
    d().update();
    EXPECT_TRUE(showsStartPanel());
    classicRound(2);
    // The second round's focus ends and its break begins, then the break ends. Two of four rounds
    // are done, so the routine waits for the next one.
    finish();
    finish();
    // finish() drops the driver, so the view must be built again before anything can be read from
    // it.
    showContent();
    EXPECT_TRUE(showsSessionPanel());
}

TEST_F(Popover, TheQuickPanelDismissesOnEscapeAndAfterAStart) {
    launch();
    for (auto shortcut : {std::pair{keys::escape, Modifier{}}, std::pair{static_cast<std::uint32_t>('.'), Modifier::control}}) {
        // Onboarding is still open on the first pass, yet this panel goes directly to the start
        // panel: it has no welcome page.
        show(quick());
        d().key(shortcut.first, shortcut.second);
        EXPECT_TRUE(showsStartPanel());
        // Starting through the controller does not dismiss; the count of 4 below relies on that.
        c().startFocus();
        d().update();
        EXPECT_TRUE(showsSessionPanel());
        d().key(shortcut.first, shortcut.second);
        c().cancelSession();
    }
    // Two shortcuts, each pressed once on the start panel and once on the session panel: 2 × 2 =
    // 4. The tap on the start button then makes it 5.
    EXPECT_EQ(dismissed, 4);

    show(quick());
    EXPECT_EQ(reported.back(), Size(380, 556));
    d().tap(d().identifier("timer.start"));
    EXPECT_TRUE(c().activeSession().get());
    EXPECT_EQ(dismissed, 5);
}

// The label of the control the keyboard is on, in the topmost presentation when one is open.
std::string focusedLabel(ViewDriver& d) {
    auto open = d.presentations();
    // While a presentation is open the focus is read from its own graph, not from the one beneath.
    Node* focused = (open.empty() ? d.graph() : open.back()->graph()).focusedNode();
    // A std::function because the lambda calls itself for the children. With no focus nothing
    // matches and the result is empty.
    std::function<std::string(const std::vector<AccessibilityElement>&)> search = [&](const auto& elements) {
        for (const auto& e : elements) {
            if (focused && e.content == focused) return e.label;
            if (auto inside = search(e.children); !inside.empty()) return inside;
        }
        return std::string();
    };
    return search(d.accessibilityElements());
}

TEST_F(Popover, ReturnPressesTheFocusedButtonAndTheDefaultOneOnlyWhereNoButtonHasTheFocus) {
    launch();
    struct Case {
        const char* name;
        std::function<void()> begin;
        // Each button Tab reaches and Return then presses, in turn.
        std::vector<std::string> pressed;
        std::function<bool()> ended;
    };
    const Case cases[] = {
        {"End Break over Resume",
         [&] {
             completeFocus();
             c().startBreak();
             // Pausing the break is what puts Resume on the panel beside End Break.
             c().togglePause();
         },
         {"End Break"},
         [&] { return !c().activeSession().get(); }},
        {"End Preset, then the alert's End Preset over Keep Running", [&] { classicRound(1); }, {"End Preset", "End Preset"},
         [&] { return !c().activeTimerPresetRun().get(); }},
    };
    // The repeated End Preset label means two buttons: the first Return opens the alert, and
    // focusedLabel() then reads from the alert, so the second Return confirms there.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        k.begin();
        show(quick());
        for (const auto& label : k.pressed) {
            // Stops at the wanted label. The limit turns a button that Tab cannot reach into a
            // failed assertion, not an endless loop.
            for (int tabs = 0; tabs < 30 && focusedLabel(d()) != label; ++tabs) d().tab();
            ASSERT_EQ(focusedLabel(d()), label);
            d().key(keys::returnKey);
        }
        EXPECT_TRUE(k.ended());
        EXPECT_TRUE(d().presentations().empty());
        c().cancelSession();
    }
}

TEST_F(Popover, AFocusEndedFromItsQuestionLeavesTheKeyboardWhereTheNewPageOpensIt) {
    launch();
    c().completeOnboarding();
    // Shows the page, gives it its initial focus as an opening window would, and returns the label
    // that received it.
    auto opened = [&] {
        showContent();
        d().graph().takeInitialFocus();
        d().setWindowFocused(true);
        return focusedLabel(d());
    };
    const std::string startsOn = opened();
    // An empty label would also equal the result for a lost focus, and the comparisons below would
    // prove nothing.
    ASSERT_FALSE(startsOn.empty());
    struct Case {
        const char* name;
        std::function<void()> begin;
        const char* asks;
        const char* answer;
        // Where the keyboard lands: the page that replaced the asking one as it opens, or the
        // control that asked when nothing ended.
        std::function<std::string()> landsOn;
    };
    const Case cases[] = {
        {"End Focus", [&] { c().startFocus(); }, "Cancel Session", "End Focus", [&] { return startsOn; }},
        {"Keep Focusing", [&] { c().startFocus(); }, "Cancel Session", "Keep Focusing", [] { return std::string("Cancel Session"); }},
        {"End Preset", [&] { classicRound(1); }, "End Preset", "End Preset", [&] { return startsOn; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        k.begin();
        opened();
        for (int tabs = 0; tabs < 30 && focusedLabel(d()) != k.asks; ++tabs) d().tab();
        ASSERT_EQ(focusedLabel(d()), k.asks);
        d().key(keys::returnKey);
        // Return on the asking button must only open the question; the answer is pressed
        // separately.
        ASSERT_EQ(d().presentations().size(), 1u);
        for (int tabs = 0; tabs < 4 && focusedLabel(d()) != k.answer; ++tabs) d().tab();
        ASSERT_EQ(focusedLabel(d()), k.answer);
        // The popover takes the size each page asks for a moment after the page shows.
        d().setSize(reported.back());
        d().key(keys::returnKey);
        d().update();
        EXPECT_TRUE(d().presentations().empty());
        EXPECT_EQ(focusedLabel(d()), k.landsOn()) << reported.back().width << "x" << reported.back().height;
        d().setSize(reported.back());
        // Keep Focusing leaves its session running, so it is cancelled here, and a preset run is
        // ended if one remains. The next case then begins from the start page.
        c().cancelSession();
        if (c().activeTimerPresetRun().get()) c().endTimerPreset();
    }
}

// ---- Snapshots

struct PopoverLooks : Popover {
    // One driver serves both schemes, so the two pictures differ only in the appearance set on it.
    void both(const std::string& name, Size size) {
        driver.reset();
        show(content(), size);
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            d().setColorScheme(scheme);
            snapshot(d(), name + (scheme == ColorScheme::dark ? "-dark" : "-light"));
        }
    }
};

// The order matters: the welcome pictures come before onboarding is completed, and the error is
// cleared so that it does not appear on the start panel. The sizes are those the tests above
// expect each page to request.
TEST_F(PopoverLooks, WelcomeAndStartPanelWithTheReleaseBar) {
    launch();
    both("popover-welcome", {320, 342});
    c().setPersistenceErrorMessage("ORVANE could not save onboarding progress.");
    both("popover-welcome-error", {320, 400});
    c().setPersistenceErrorMessage(std::nullopt);
    c().completeOnboarding();
    content();
    notice->setAvailableVersion("1.1.0");
    limits.availableSize.set({440, 900});
    both("popover-start-release-bar", {380, 600});
    driver.reset();
    show(quick(), {380, 556});
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        d().setColorScheme(scheme);
        snapshot(d(), std::string("quick-panel") + (scheme == ColorScheme::dark ? "-dark" : "-light"));
    }
}

} // namespace
} // namespace orvane::popover_test

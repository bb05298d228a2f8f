// The Quick Focus panel on the headless display: where it opens, how big its view may be and
// how it follows the size the view asks for.

#include "ShellFixture.h"
#include "WindowProbe.h"

#include "app/windows/QuickFocusWindowController.h"
#include "platform/display/Window.h"
#include "platform/observe/NotificationCenter.h"
#include "platform/ui/AccessibilityTree.h"

#include <algorithm>
#include <functional>

namespace quick_focus_window_test {

using namespace orvane;
using namespace orvane::testing;
using platform::display::Rect;
using platform::display::Size;
using Controller = QuickFocusWindowController;

namespace {

const Rect wide{0, 0, 1440, 900};

QuickFocusWindowAnchor box(double x, double y, Rect visible = wide) { return {{x, y, 144, 156}, visible}; }

struct QuickFocusPanel : ShellFixture {
    std::unique_ptr<Controller> quickFocus;
    std::optional<QuickFocusWindowAnchor> companion;
    std::vector<platform::Notification> began;
    platform::Subscription observing;

    void SetUp() override {
        ShellFixture::SetUp();
        quickFocus = std::make_unique<Controller>(c(), *host, engine.loop);
        quickFocus->anchorProvider = [this] { return companion; };
        observing = platform::NotificationCenter::defaultCenter().observe(
            Controller::presentationDidBeginNotification, [this](const platform::Notification& n) { began.push_back(n); });
    }
    void TearDown() override {
        observing.cancel();
        quickFocus.reset();
        ShellFixture::TearDown();
    }
    FocusAppController& c() { return *controller; }
    platform::display::Window& panel() { return *quickFocus->panel(); }
    void reduceMotion(bool on) {
        auto settings = c().wallpaperSettings().get();
        settings.reduceMotion = on;
        ASSERT_TRUE(c().saveWallpaperSettings(settings));
    }
};

} // namespace

TEST(QuickFocusPlacement, BesideTheCompanionOnTheSideWithRoom) {
    const Size panel{320, 456};
    struct Case {
        const char* name;
        QuickFocusWindowAnchor anchor;
        Rect expected;
    };
    const Case cases[] = {
        // Right half with room on the left: right edge 16 left of the box, centred on it.
        {"right half", box(1000, 300), {664, 150, 320, 456}},
        // Left half with room on the right: left edge 16 right of the box.
        {"left half", box(200, 300), {360, 150, 320, 456}},
        // Left half, room on neither side: right of the box, then 20 inside the right edge.
        {"no room, left half", box(200, 300, {0, 0, 600, 900}), {260, 150, 320, 456}},
        // Right half, room on neither side: left of the box, then 20 inside the left edge.
        {"no room, right half", box(300, 300, {0, 0, 600, 900}), {20, 150, 320, 456}},
        // Exactly in the middle counts as the right half.
        {"middle", box(648, 300), {312, 150, 320, 456}},
        // Near the bottom and top the panel stays 20 inside the visible frame.
        {"bottom", box(1000, 10), {664, 20, 320, 456}},
        {"top", box(1000, 800), {664, 424, 320, 456}},
        // A visible frame with its own origin (a second screen above the first).
        {"second screen", box(2440, 1200, {1440, 900, 1440, 900}), {2104, 1050, 320, 456}},
    };
    for (const auto& c : cases) EXPECT_EQ(Controller::fittedFrame(panel, c.anchor), c.expected) << c.name;
    // Larger than the room inside the margins: aligned to the left and bottom margins.
    EXPECT_EQ(Controller::fittedFrame({700, 1000}, box(200, 300, {0, 0, 600, 900})), (Rect{20, 20, 700, 1000}));
}

TEST(QuickFocusPlacement, ClampingKeepsTwentyPointsInsideTheVisibleFrame) {
    EXPECT_EQ(Controller::clampedFrame({-50, 880, 320, 456}, std::nullopt), (Rect{-50, 880, 320, 456}));
    EXPECT_EQ(Controller::clampedFrame({-50, 880, 320, 456}, wide), (Rect{20, 424, 320, 456}));
    EXPECT_EQ(Controller::clampedFrame({1300, -5, 320, 456}, wide), (Rect{1100, 20, 320, 456}));
    EXPECT_EQ(Controller::clampedFrame({500, 300, 320, 456}, wide), (Rect{500, 300, 320, 456}));
}

TEST(QuickFocusPlacement, ThePreferredSizeInWholePointsWithinTheScreen) {
    EXPECT_EQ(Controller::targetContentSize(350.2, 400.5, wide), (Size{351, 401}));
    EXPECT_EQ(Controller::targetContentSize(400, 2000, wide), (Size{400, 860}));
    EXPECT_EQ(Controller::targetContentSize(400, 2000, std::nullopt), (Size{400, 2000}));
    // A visible frame no taller than its margins still leaves a panel of some height.
    for (double height : {40.0, 30.0, 0.0})
        EXPECT_EQ(Controller::targetContentSize(100, 100, Rect{0, 0, 30, height}), (Size{100, 1})) << height;
}

TEST_F(QuickFocusPanel, SurfaceLimitsFollowTheVisibleFrame) {
    EXPECT_EQ(quickFocus->surfaceLimits().availableSize.get(), (Size{440, 600}));
    EXPECT_FALSE(quickFocus->surfaceLimits().isPresented.get());
    struct Case {
        Rect visible;
        Size available;
    };
    for (const Case& c : {Case{{0, 0, 1440, 900}, {1400, 836}}, Case{{0, 0, 30, 50}, {1, 1}},
                          Case{{100, 40, 1000, 700}, {960, 636}}}) {
        companion = QuickFocusWindowAnchor{{0, 0, 144, 156}, c.visible};
        quickFocus->updateSurfaceLimits();
        EXPECT_EQ(quickFocus->surfaceLimits().availableSize.get(), c.available);
    }
    // Without the companion: the screen under the pointer (the headless screen is 1280 × 800
    // with a 24-point panel).
    companion.reset();
    quickFocus->updateSurfaceLimits();
    EXPECT_EQ(quickFocus->surfaceLimits().availableSize.get(), (Size{1240, 712}));
}

TEST_F(QuickFocusPanel, ShowingTwiceMakesOnePanelAndAnnouncesEachShowing) {
    companion = box(1000, 300, {0, 0, 1280, 776});
    quickFocus->show();
    quickFocus->show();
    ASSERT_TRUE(quickFocus->panel());
    EXPECT_EQ(host->windows().size(), 1u);
    EXPECT_EQ(panel().options().title, "Quick Focus");
    EXPECT_EQ(panel().kind(), platform::display::WindowKind::panel);
    EXPECT_TRUE(panel().options().hidesOnDeactivate);
    ASSERT_EQ(began.size(), 2u);
    EXPECT_EQ(began[0].object, quickFocus->panel());
    EXPECT_EQ(began[1].object, quickFocus->panel());
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(panel().isKey());
    EXPECT_TRUE(quickFocus->surfaceLimits().isPresented.get());
    // It opens at the size its view asks for, the largest start panel the limits allow.
    EXPECT_EQ(panel().frame(), Controller::fittedFrame({380, 556}, *companion));
    EXPECT_EQ(quickFocus->surfaceLimits().availableSize.get(), (Size{1240, 712}));
}

TEST_F(QuickFocusPanel, WithoutTheCompanionThePanelIsCentred) {
    quickFocus->show();
    Rect f = panel().frame();
    EXPECT_EQ(f.size(), (Size{380, 556}));
    EXPECT_DOUBLE_EQ(f.midX(), 640);
    EXPECT_DOUBLE_EQ(f.midY(), 388);  // the visible frame below the 24-point panel
}

// Shown, the panel opens at once at the size its view asks for (within the screen: a panel taller
// than a small screen would open over its edge); a size the view asks for while it is shown comes
// on the next turn, animated.
TEST_F(QuickFocusPanel, ThePanelOpensAtItsViewsSizeAndFollowsItAnimatedWhileShown) {
    companion = box(1000, 300, {0, 0, 1280, 776});
    quickFocus->show();
    EXPECT_EQ(panel().frame(), Controller::fittedFrame({380, 556}, *companion));
    turn();
    engine.loop.advance(0.5);
    EXPECT_EQ(panel().frame(), Controller::fittedFrame({380, 556}, *companion)) << "it grew or shrank on screen";

    quickFocus->contentResize().schedule({320, 456}, [this](Size s) { quickFocus->applyPreferredContentSize(s.width, s.height); });
    turn();
    Rect during = panel().frame();
    engine.loop.advance(0.08);
    Rect halfway = panel().frame();
    engine.loop.advance(0.2);
    EXPECT_EQ(panel().frame(), Controller::fittedFrame({320, 456}, *companion));
    EXPECT_GT(halfway.height, 456);
    EXPECT_LT(halfway.height, 556);
    EXPECT_GT(during.height, 456);

    // On a screen lower than the start panel it opens within the screen.
    quickFocus->hide();
    companion = box(100, 100, {0, 0, 640, 350});
    quickFocus->show();
    EXPECT_LE(panel().frame().height, 310);
    EXPECT_EQ(panel().frame().intersection({20, 20, 600, 310}), panel().frame());
}

TEST_F(QuickFocusPanel, UnderReducedMotionTheSizeChangesAtOnce) {
    reduceMotion(true);
    quickFocus->show();
    quickFocus->applyPreferredContentSize(350.2, 400.5);
    EXPECT_EQ(panel().frame().size(), (Size{351, 401}));
}

TEST_F(QuickFocusPanel, APreferredSizeIsKeptInsideTheScreen) {
    reduceMotion(true);
    quickFocus->show();
    // Taller than the screen: cut to the visible frame less 20 at top and bottom, centred where it was.
    companion.reset();
    quickFocus->applyPreferredContentSize(400, 2000);
    EXPECT_EQ(panel().frame(), (Rect{440, 20, 400, 736}));
    // Beside the companion on a screen smaller than its margins it keeps a height of 1 point.
    companion = box(0, 0, {0, 0, 30, 30});
    quickFocus->applyPreferredContentSize(100, 100);
    EXPECT_EQ(panel().frame(), (Rect{20, 20, 100, 1}));
    // Nothing for sizes that are no sizes.
    Rect before = panel().frame();
    for (Size s : {Size{0, 100}, Size{100, -1}, Size{std::numeric_limits<double>::infinity(), 100},
                   Size{100, std::numeric_limits<double>::quiet_NaN()}})
        quickFocus->applyPreferredContentSize(s.width, s.height);
    EXPECT_EQ(panel().frame(), before);
}

TEST_F(QuickFocusPanel, HidingOrdersThePanelOutAndDropsAPendingResize) {
    reduceMotion(true);
    quickFocus->show();
    turn();  // the view asks for its size
    EXPECT_EQ(panel().frame().size(), (Size{380, 556}));
    quickFocus->contentResize().schedule({300, 300}, [this](Size s) { quickFocus->applyPreferredContentSize(s.width, s.height); });
    quickFocus->hide();
    turn();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(quickFocus->surfaceLimits().isPresented.get());
    EXPECT_EQ(panel().frame().size(), (Size{380, 556}));
    // Shown again, it is the same panel.
    auto* first = quickFocus->panel();
    quickFocus->show();
    EXPECT_EQ(quickFocus->panel(), first);
}

TEST_F(QuickFocusPanel, KeyFocusAndEscapeReachTheController) {
    quickFocus->show();
    host->focus(nullptr);  // another program becomes active: the panel is ordered out
    EXPECT_FALSE(quickFocus->surfaceLimits().isPresented.get());
    EXPECT_FALSE(panel().isVisible());
    quickFocus->show();
    EXPECT_TRUE(quickFocus->surfaceLimits().isPresented.get());
    turn();
    host->sendKey({.kind = platform::display::KeyEvent::Kind::press, .keysym = platform::display::keys::escape});
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(quickFocus->surfaceLimits().isPresented.get());
}

TEST_F(QuickFocusPanel, OpensFocusedAndTabReachesEveryControlWithAVisibleStopThenWraps) {
    quickFocus->show();
    turn();
    WindowProbe probe{host.get(), nullptr};
    for (const auto& w : host->windows())
        if (w.get() == quickFocus->panel()) probe.window = w;
    ASSERT_TRUE(probe.window);
    // The panel takes the keyboard with what starts a focus focused: its duration.
    std::vector<std::string> stops{probe.focusedLabel()};
    EXPECT_EQ(stops.front(), "Focus duration");
    for (int i = 0; i < 40; ++i) {
        probe.key(platform::display::keys::tab);
        turn();
        std::string now = probe.focusedLabel();
        if (now == stops.front()) break;
        stops.push_back(now);
        auto frame = platform::ui::accessibilityFrame(*probe.graph().focusedNode());
        EXPECT_TRUE(frame.width > 0 && frame.height > 0) << now << " is a stop no one sees";
    }
    auto reached = [&](const std::string& start) {
        return std::any_of(stops.begin(), stops.end(), [&](const std::string& s) { return s.starts_with(start); });
    };
    for (const char* control : {"Show or hide Pibbet", "Open ORVANE", "Timer settings", "Close Quick Focus", "Focus duration",
                                "Choose tree, currently ", "5 minutes less", "5 minutes more", "Custom", "Project: ", "World element: ",
                                "Focus intention, optional", "Start 25 min focus"})
        EXPECT_TRUE(reached(control)) << control << " never reached: " << ::testing::PrintToString(stops);
    // One stop for each: the duration's figure is the dial's, the tree's picture its label's, and
    // the routines one choice (the chosen one a stop, the arrows reaching the others).
    for (const char* control : {"Focus duration in minutes", "Classic 25/5", "Deep Work 50/10"})
        EXPECT_FALSE(reached(control)) << control << ": " << ::testing::PrintToString(stops);
    EXPECT_EQ(std::count_if(stops.begin(), stops.end(), [](const std::string& s) { return s.starts_with("Choose tree, currently "); }), 1);
    // Start is the last stop before Tab wraps to the top of the panel.
    auto top = std::find(stops.begin(), stops.end(), "Show or hide Pibbet");
    ASSERT_NE(top, stops.begin());
    EXPECT_TRUE(std::prev(top)->starts_with("Start 25 min focus")) << ::testing::PrintToString(stops);
}

TEST_F(QuickFocusPanel, Snapshots) {
    for (auto theme : {OrvaneAppearanceTheme::cream, OrvaneAppearanceTheme::dark}) {
        useTheme(theme);
        Controller panelController(c(), *host, engine.loop);
        reduceMotion(true);
        panelController.show();
        turn();
        turn();
        snapshotWindow(*panelController.panel(), std::string("quick-focus-") + std::string(toString(theme)));
        reduceMotion(false);
    }
}

TEST_F(QuickFocusPanel, HiddenItDoesNoViewWorkAndIsUpToDateWhenShownAgain) {
    quickFocus->show();
    turn();
    engine.loop.advance(1);
    quickFocus->hide();
    const int draws = panel().drawCount();
    c().startFocus();
    engine.loop.advance(60);  // a minute of focus
    EXPECT_EQ(panel().drawCount(), draws);
    auto& view = dynamic_cast<platform::ui::ViewContent&>(*panel().content());
    EXPECT_TRUE(view.graph().needsUpdate()) << "the hidden panel was brought up to date";

    // Shown again, it opens at the size of the running session's panel and shows its time.
    quickFocus->show();
    const Rect opened = panel().frame();
    turn();
    engine.loop.advance(0.5);
    EXPECT_EQ(panel().frame(), opened);
    EXPECT_TRUE((WindowProbe{host.get(), host->windows().front()}.shows("24:00")));
    EXPECT_GT(panel().drawCount(), draws);
}

// With a store that cannot be written (a full disk, a read-only store), Quick Focus makes room for
// what it says: the panel grows to its content, within the screen, and every control a screen
// reader finds lies inside the panel with the message shown; the built-in routines are offered
// from memory, not "Custom" alone.
TEST_F(QuickFocusPanel, AnErrorGrowsThePanelAndHidesNoControl) {
    quickFocus.reset();
    // A store that had no routines yet, as one the built-in routines could not be added to.
    relaunch(0, [this] {
        for (const auto& preset : store->loadTimerPresets()) store->deleteTimerPreset(preset.id);
        auto preferences = store->loadAppPreferences();
        preferences.timerPresetSeedVersion = 0;
        store->saveAppPreferences(preferences);
        writesFail = true;
    });
    quickFocus = std::make_unique<Controller>(c(), *host, engine.loop);
    quickFocus->anchorProvider = [this] { return companion; };
    reduceMotion(false);
    const std::string messages[] = {
        "ORVANE could not save the current session. The disk that holds your local data is full. No focus session was started.",
        "ORVANE could not save the current session. ORVANE has no permission to write /home/ada-lovelace/.local/share/Kestrune/"
        "Kestrune.store. Once that is mended, quit and reopen ORVANE to save again. No focus session was started.",
    };
    companion = box(1000, 300, {0, 0, 1280, 900});
    for (const auto& message : messages) {
        SCOPED_TRACE(message);
        c().setPersistenceErrorMessage(message);
        quickFocus->show();
        turn();
        engine.loop.advance(1);  // the resize is animated
        turn();
        WindowProbe probe{host.get(), nullptr};
        for (const auto& w : host->windows())
            if (w.get() == quickFocus->panel()) probe.window = w;
        ASSERT_TRUE(probe.window);
        const Rect frame = panel().frame();
        EXPECT_GT(frame.height, 556) << "the panel did not grow";
        EXPECT_EQ(frame.intersection(companion->visibleFrame), frame);
        EXPECT_TRUE(probe.shows(message));
        // Each control whole inside the panel, and above the Start button: none under it or cut
        // off by the edge of a scrolling part.
        const auto elements = platform::ui::accessibilityElements(*probe.graph().root());
        double startTop = frame.height;
        std::vector<std::string> labels;
        std::function<void(const std::vector<platform::ui::AccessibilityElement>&)> each =
            [&](const auto& list) {
                for (const auto& e : list) {
                    labels.push_back(e.label);
                    if (e.label.starts_with("Start 25 min focus")) startTop = e.frame.y;
                    each(e.children);
                }
            };
        each(elements);
        std::function<void(const std::vector<platform::ui::AccessibilityElement>&)> check = [&](const auto& list) {
            for (const auto& e : list) {
                const bool start = e.label.starts_with("Start 25 min focus");
                const bool within = e.frame.x >= -0.5 && e.frame.y >= -0.5 && e.frame.x + e.frame.width <= frame.width + 0.5 &&
                                    e.frame.y + e.frame.height <= (start ? frame.height : startTop) + 0.5;
                EXPECT_TRUE(e.frame.width <= 0 || within) << e.label << " lies outside the panel or under the Start button";
                check(e.children);
            }
        };
        check(elements);
        for (const char* control : {"Focus intention, optional", "Start 25 min focus", "Custom once"})
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const std::string& l) { return l.starts_with(control); })) << control;
        for (const char* routine : {"Classic 25/5", "Deep Work 50/10"})
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const std::string& l) { return l.starts_with(routine); }))
                << routine << " not offered";
        quickFocus->hide();
        turn();
    }
}

} // namespace quick_focus_window_test

/*
 * Drives DisplaySetupWindowController against a headless display host, so windows, focus, key and
 * pointer input can be checked without a real screen. Each test builds a controller through the
 * fixture, shows it, drains the run loop so that posted work takes effect, and then inspects the
 * window through a probe. The controller's two callbacks append to one shared list of events,
 * which lets the tests check the order of opening, closing and continuing as well as the fact of
 * it. Stored results are read back from the fixture's store and container.
 */
#include "AppFixture.h"
#include "WindowProbe.h"

#include "app/windows/DisplaySetupWindowController.h"
#include "platform/ui/Shape.h"
#include "platform/ui/nodes/TextFieldNode.h"
#include "platform/ui/Text.h"
#include "wallpaper/HalloweenArt.h"

#include <gtest/gtest.h>

namespace orvane::display_setup_window_test {
namespace {

namespace display = platform::display;
namespace ui = platform::ui;

struct SetupWindow : testing::AppFixture {
    display::HeadlessHost host{loop};
    std::vector<std::string> events;
    std::unique_ptr<DisplaySetupWindowController> setup;

    SetupWindow() { ui::FontLibrary::shared().registerBundledFonts(); }
    // Destroys the controller while the host, the loop and the event list that it refers to still
    // exist.
    ~SetupWindow() override { setup.reset(); }

    // The fixture owns the controller, so the returned reference is good only until the next
    // make() or setup.reset(). Nothing is shown yet, which leaves a test room to set further
    // options first.
    DisplaySetupWindowController& make(bool startsAtFirstFocus, UpdateController* updates = nullptr) {
        setup = std::make_unique<DisplaySetupWindowController>(c(), updates, startsAtFirstFocus, [this] { events.push_back("continue"); }, host, loop);
        setup->onWindowOpenChanged = [this](bool open) { events.push_back(open ? "open" : "closed"); };
        return *setup;
    }
    // Takes the controller's window as it is at this moment. After a close and a new show, a probe
    // must be taken again to see the new window.
    testing::WindowProbe probe() { return testing::WindowProbe{&host, setup->window()}; }
    // Sends one key event per character and drains the loop once at the end. The character code
    // doubles as the keysym, which holds for printable ASCII: 'T' is 0x54 in both.
    void type(const std::string& text) {
        for (char ch : text) {
            display::KeyEvent key;
            key.keysym = static_cast<unsigned char>(ch);
            key.text = std::string(1, ch);
            host.sendKey(key);
        }
        loop.runUntilIdle();
    }
};

TEST_F(SetupWindow, AfterTheDisplaySetupItOpensAtTheFirstFocusStepCentredAndActive) {
    auto& s = make(true);
    EXPECT_FALSE(s.window());
    s.show();
    loop.runUntilIdle();
    auto window = probe();
    ASSERT_TRUE(window.window);
    EXPECT_EQ(window.window->options().title, "Welcome to ORVANE");
    EXPECT_TRUE(window.labelled("Step 3 of 3"));
    EXPECT_TRUE(window.shows("Plant your first tree"));
    EXPECT_EQ(window.window->frame().size(), (display::Size{880, 600}));
    EXPECT_EQ(window.window->options().minSize, (display::Size{880, 600}));
    EXPECT_EQ(window.window->options().maxSize, (display::Size{880, 600}));
    EXPECT_FALSE(window.window->options().resizable);
    auto screen = host.primaryScreen()->visibleFrame;
    EXPECT_NEAR(window.window->frame().midX(), screen.midX(), 1);
    EXPECT_EQ(window.window->options().appearance, display::Appearance::dark);  // the stored theme's
    EXPECT_EQ(host.focusedWindow(), window.window.get());
    EXPECT_EQ(events, std::vector<std::string>{"open"});
}

TEST_F(SetupWindow, ShowingItAgainOnlyReportsItOpenAndBringsItForwardWithItsEntries) {
    auto& s = make(false);
    s.show();
    loop.runUntilIdle();
    auto window = probe();
    window.press("Continue");
    loop.runUntilIdle();
    ASSERT_TRUE(window.labelled("Step 2 of 3"));
    window.press("Continue");
    loop.runUntilIdle();
    ASSERT_TRUE(window.labelled("Step 3 of 3"));
    window.press("Focus intention, optional");
    type("Thesis");
    // Takes the focus away first, so the focus check below can pass only if the second show()
    // brings the window forward.
    host.focus(nullptr);

    s.show();
    loop.runUntilIdle();
    EXPECT_EQ(s.window(), window.window);
    EXPECT_EQ(host.windows().size(), 1u);
    EXPECT_EQ(host.focusedWindow(), window.window.get());
    EXPECT_TRUE(window.labelled("Step 3 of 3"));
    auto field = window.root().find([](const ui::Node& n) { return dynamic_cast<const ui::TextFieldNode*>(&n); });
    ASSERT_TRUE(field);
    EXPECT_EQ(dynamic_cast<ui::TextFieldNode&>(field.node()).text(), "Thesis");
    // The second show() reports "open" again although the window is the same one.
    EXPECT_EQ(events, (std::vector<std::string>{"open", "open"}));
}

TEST_F(SetupWindow, TheCloseButtonReportsItClosedAndStoresNothing) {
    auto& s = make(false);
    s.show();
    loop.runUntilIdle();
    // Keeps hold of the first window past its close, to compare it with the one opened later.
    auto window = probe().window;
    probe().press("Continue");
    probe().press("Main display");
    EXPECT_TRUE(window->performClose());
    loop.runUntilIdle();
    EXPECT_FALSE(s.window());
    // No "continue" here: closing by the button is not finishing.
    EXPECT_EQ(events, (std::vector<std::string>{"open", "closed"}));
    EXPECT_FALSE(store->isDisplaySetupCompleted());
    EXPECT_FALSE(c().hasCompletedOnboarding().get());

    // A fresh window with a fresh view at its beginning.
    s.show();
    loop.runUntilIdle();
    EXPECT_NE(s.window(), window);
    EXPECT_TRUE(probe().labelled("Step 1 of 3"));
}

TEST_F(SetupWindow, AnotherWindowsCloseIsIgnored) {
    auto& s = make(false);
    s.show();
    loop.runUntilIdle();
    auto other = host.createWindow(display::WindowOptions::normal("Other", {100, 100}));
    // Calls the close handler directly with a window that isn't the controller's; it must neither
    // drop its own window nor report "closed".
    s.windowWillClose(*other);
    other->close();
    EXPECT_TRUE(s.window());
    EXPECT_EQ(events, std::vector<std::string>{"open"});
}

TEST_F(SetupWindow, FinishingClosesTheWindowThenHandsOverToThePopover) {
    auto& s = make(true);
    s.show();
    loop.runUntilIdle();
    auto window = probe().window;
    probe().press("Skip for now");
    loop.runUntilIdle();
    EXPECT_TRUE(window->isClosed());
    EXPECT_FALSE(s.window());
    // The order matters: "closed" has to come before "continue", so the window is gone when the
    // next step takes over.
    EXPECT_EQ(events, (std::vector<std::string>{"open", "closed", "continue"}));
    EXPECT_TRUE(c().hasCompletedOnboarding().get());
}

TEST_F(SetupWindow, ItsBackgroundMovesTheWindowAndTheShellsBarSitsAboveTheOnboarding) {
    auto& s = make(false);
    // Set before show(), since the window's height depends on it: 600 for the content plus 28 for
    // the bar gives the 628 expected below.
    s.menuBar = [] { return ui::Text("File Edit").frame({.height = 28}); };
    s.show();
    loop.runUntilIdle();
    auto window = probe();
    EXPECT_EQ(window.window->frame().size(), (display::Size{880, 628}));
    EXPECT_EQ(window.window->options().minSize, window.window->options().maxSize);
    EXPECT_TRUE(window.shows("File Edit"));

    // A drag on the artwork hands the move to the window manager, once.
    display::PointerEvent e;
    e.button = display::PointerButton::left;
    e.clickCount = 1;
    e.kind = display::PointerEvent::Kind::press;
    e.location = {100, 300};
    host.sendPointer(*window.window, e);
    e.kind = display::PointerEvent::Kind::drag;
    // Three drag events follow the single press, yet only one move may be handed over.
    for (double x : {104.0, 110.0, 120.0}) {
        e.location = {x, 300};
        host.sendPointer(*window.window, e);
    }
    ASSERT_EQ(host.moveDrags().size(), 1u);
    EXPECT_EQ(host.moveDrags()[0].window, window.window->nativeID());
    auto frame = window.window->frame();
    // The move starts from the press at x 100, not from a later drag point. Window y counts down
    // from the top and screen y up from the bottom, hence maxY() minus 300.
    EXPECT_EQ(host.moveDrags()[0].screenLocation, (display::Point{frame.x + 100, frame.maxY() - 300}));
}

TEST_F(SetupWindow, TheTreesFollowTheHalloweenDecorations) {
    WallpaperSettings settings = c().wallpaperSettings().get();
    settings.halloweenDecorationsEnabled = true;
    ASSERT_TRUE(c().saveWallpaperSettings(settings));
    make(false).show();
    loop.runUntilIdle();
    auto sprites = probe().root().findAll([](const ui::Node& n) { return std::string(n.kindName()).find("AssetSpriteView") != std::string::npos; });
    // Stops the test if the sprites aren't found; with an empty list the loop below would pass
    // without checking anything.
    ASSERT_EQ(sprites.size(), 3u);
    for (const auto& sprite : sprites) EXPECT_TRUE(usesHalloweenArt(sprite.node().environment()));
}

TEST_F(SetupWindow, AControllerReplacedWhileItsWindowIsOpenTakesTheWindowAlong) {
    make(false).show();
    loop.runUntilIdle();
    auto window = probe().window;
    setup.reset();
    loop.runUntilIdle();
    EXPECT_TRUE(window->isClosed());
    // Destroying the controller closes its window but reports no "closed", unlike the close
    // button.
    EXPECT_EQ(events, std::vector<std::string>{"open"});
}

} // namespace
} // namespace orvane::display_setup_window_test

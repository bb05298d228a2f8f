/*
 * Checks how the window controller turns a list of screens and the wallpaper settings into desktop
 * windows. The first tests call its static choices of main display, target screens and display
 * name on plain Screen values. The others go through the fixture: start() sets the screens,
 * apply() opens, keeps or closes windows, and the results are read from both the controller's
 * renderWindows() and the host's own window list. The scene caches are shared by the whole
 * process, so the tests about hiding and closing fill them first and then look at their count.
 */
#include "WallpaperFixture.h"

#include "model/settings/OrvaneAppearanceTheme.h"
#include "support/ProcessSettings.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/scene/ForestSceneCaches.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using display::Screen;

namespace {

// Keeps the order of the screens, so a comparison with the result checks the order of the targets
// and not just which ones were chosen.
std::vector<std::uint32_t> numbers(const std::vector<Screen>& screens) {
    std::vector<std::uint32_t> out;
    for (const auto& s : screens) out.push_back(s.displayNumber);
    return out;
}

// Puts one entry in the shared asset cache, so that a later count of 0 shows it was emptied rather
// than never used.
void fillCaches() {
    ForestSceneCaches::assets().setObject("entry", platform::scene::Texture::fromDrawing(2, 2, nullptr), 16);
}

} // namespace

TEST(WallpaperTargets, TheMainDisplayIsAtTheOriginElseThePrimaryElseTheFirst) {
    // Screen a carries the primary flag but starts at x = -1920, while b sits at the origin
    // without the flag; choosing 2 from these two shows that position beats the flag.
    Screen a = screenAt(1, {-1920, 0, 1920, 1080}, true), b = screenAt(2, {0, 0, 2560, 1440});
    Screen c = screenAt(3, {2560, 0, 1920, 1080}), d = screenAt(4, {4480, 0, 1920, 1080});
    Screen primaryD = d;
    primaryD.isPrimary = true;
    struct Case {
        std::vector<Screen> screens;
        std::optional<std::uint32_t> main;
    };
    // The cases go down the order of choice: {a, b} gives 2 by the origin, {c, primaryD} gives 4
    // by the flag although c is listed first, {c, d} gives 3 as the first in the list, and no
    // screens give no display.
    for (const Case& k : std::vector<Case>{{{a, b}, 2}, {{c, primaryD}, 4}, {{c, d}, 3}, {{}, std::nullopt}}) {
        auto main = WallpaperWindowController::mainDisplayScreen(k.screens);
        EXPECT_EQ(main ? std::optional(main->displayNumber) : std::nullopt, k.main);
    }
    WallpaperSettings s;
    s.displayMode = WallpaperDisplayMode::mainScreen;
    EXPECT_EQ(numbers(WallpaperWindowController::targetScreens({a, b, c}, s)), (std::vector<std::uint32_t>{2}));
    EXPECT_TRUE(WallpaperWindowController::targetScreens({}, s).empty());
    s.displayMode = WallpaperDisplayMode::allScreens;
    s.isWallpaperHidden = true;  // the hidden flag is not theirs to read
    EXPECT_EQ(numbers(WallpaperWindowController::targetScreens({a, b, c}, s)), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(WallpaperTargets, ADisplayIsNamedByItsUUIDElseByItsNumber) {
    EXPECT_EQ(WallpaperWindowController::displayIdentifier(screenAt(7, {}, false, "9F1C3A4E-0000-4000-8000-123456789ABC")),
              "9F1C3A4E-0000-4000-8000-123456789ABC");
    Screen unknown = screenAt(7, {});
    unknown.uuid.reset();
    EXPECT_EQ(WallpaperWindowController::displayIdentifier(unknown), "display-7");
    // A display number of 0 rules out the UUID even when there is one.
    EXPECT_EQ(WallpaperWindowController::displayIdentifier(screenAt(0, {}, false, "9F1C3A4E-0000-4000-8000-123456789ABC")),
              "display-0");
}

TEST_F(WallpaperFixture, TheMainScreenModeOpensOneDesktopWindowOnTheMainDisplay) {
    start({left, right});
    windows->apply(settings(WallpaperDisplayMode::mainScreen));
    ASSERT_EQ(windows->renderWindows().size(), 1u);
    WallpaperWindow* window = windowFor(2);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->window().kind(), display::WindowKind::desktop);
    EXPECT_TRUE(window->window().options().ignoresInput);
    EXPECT_FALSE(window->window().options().acceptsFocus);
    EXPECT_TRUE(window->window().isVisible());
    EXPECT_EQ(window->window().frame(), right.frame);
    EXPECT_EQ(window->contentView()->displayIdentifier(), *right.uuid);
    // The host's list is counted as well, since a native window the controller had lost track of
    // would not show in renderWindows().
    EXPECT_EQ(display->host.windows().size(), 1u);
    // The stored theme is dark by default.
    EXPECT_EQ(window->window().options().appearance, display::Appearance::dark);
}

TEST_F(WallpaperFixture, NewWindowsTakeTheStoredAppearanceTheme) {
    ScopedStandardDefaults standard(defaults);
    start({right});
    for (auto [theme, appearance] : std::vector<std::pair<const char*, display::Appearance>>{
             {"cream", display::Appearance::light}, {"dark", display::Appearance::dark}, {"system", display::Appearance::system}}) {
        // The settings passed to apply() are the same in each round; only the stored value
        // differs, so the appearance has to come from there.
        defaults.set(orvaneAppearanceThemeKey, theme);
        windows->apply(settings(WallpaperDisplayMode::mainScreen));
        EXPECT_EQ(windowFor(2)->window().options().appearance, appearance) << theme;
        // Without this the next apply() would find a window already open for the display, and the
        // round would not test a new one.
        windows->closeAllWindows();
    }
}

TEST_F(WallpaperFixture, SwitchingToTheMainScreenKeepsItsWindowAndClosesTheOthers) {
    start({left, right});
    windows->apply(settings(WallpaperDisplayMode::allScreens));
    ASSERT_EQ(windows->renderWindows().size(), 2u);
    WallpaperWindow* kept = windowFor(2);
    auto native = kept->window().nativeID();
    windows->apply(settings(WallpaperDisplayMode::mainScreen));
    ASSERT_EQ(windows->renderWindows().size(), 1u);
    // The same object with the same native ID means the window stayed open, not that it was closed
    // and opened again on the same screen.
    EXPECT_EQ(windowFor(2), kept);
    EXPECT_EQ(kept->window().nativeID(), native);
    EXPECT_EQ(display->host.windows().size(), 1u);
}

TEST_F(WallpaperFixture, HidingClosesEveryWindowAndEmptiesTheCaches) {
    start({left, right});
    windows->apply(settings(WallpaperDisplayMode::allScreens));
    std::set<std::uint64_t> before;
    for (auto& w : display->host.windows()) before.insert(w->nativeID());
    fillCaches();
    // The mode stays allScreens, so the windows close because of the hidden argument alone.
    windows->apply(settings(WallpaperDisplayMode::allScreens, true));
    EXPECT_TRUE(windows->renderWindows().empty());
    EXPECT_TRUE(display->host.windows().empty());
    EXPECT_EQ(ForestSceneCaches::assets().count(), 0u);

    windows->apply(settings(WallpaperDisplayMode::allScreens));
    ASSERT_EQ(display->host.windows().size(), 2u);
    // The IDs were copied while the first windows were open; none of them coming back means that
    // showing the wallpaper again makes new native windows.
    for (auto& w : display->host.windows()) EXPECT_FALSE(before.count(w->nativeID()));
}

TEST_F(WallpaperFixture, AWindowWhoseScreenWentAwayLosesItsContentBeforeItCloses) {
    start({left, right});
    windows->apply(settings(WallpaperDisplayMode::allScreens));
    // The host's handle to display 1's window, found by native ID so that the order of the host's
    // list does not matter. It is needed after the close, to ask isClosed().
    auto leaving = display->host.windows().front()->nativeID() == windowFor(1)->window().nativeID()
                       ? display->host.windows().front()
                       : display->host.windows().back();
    // Taken now, because the controller no longer lists this window once it has closed.
    auto scene = windowFor(1)->contentView()->scene();
    bool contentGoneFirst = false;
    // The content is looked at from inside the signal, since a look after apply() could not tell
    // which of the two went first.
    auto watch = leaving->willClose.connect([&] { contentGoneFirst = leaving->content() == nullptr; });

    Screen moved = right;
    // The remaining screen changes its frame in the same step, so one apply() has to close one
    // window and resize the other.
    moved.frame = {0, 0, 3840, 2160};
    display->host.setScreens({moved});
    windows->apply(settings(WallpaperDisplayMode::allScreens));
    EXPECT_TRUE(leaving->isClosed());
    EXPECT_TRUE(contentGoneFirst);
    EXPECT_TRUE(scene->children().empty());
    EXPECT_FALSE(scene->renderState());  // the scene was emptied on the way out
    ASSERT_EQ(windows->renderWindows().size(), 1u);
    EXPECT_EQ(windowFor(2)->window().frame(), moved.frame);
}

TEST_F(WallpaperFixture, ARefreshAppliesElevenTimesWithinTwoSeconds) {
    start({left, right});
    int before = applies();
    windows->refresh();
    EXPECT_EQ(applies(), before + 1);
    double elapsed = 0;
    // One apply at once and one at each of these ten delays make eleven. The loop stops 5 ms
    // before each delay, where the count must not have moved, and then 5 ms after it, where it
    // must be one higher. For 0.05 the time stands at 0.025, so it advances 0.02 to 0.045 and then
    // 0.01 to 0.055.
    for (double at : {0.02, 0.05, 0.1, 0.2, 0.35, 0.5, 0.75, 1.0, 1.5, 2.0}) {
        int count = applies();
        engine.loop.advance(at - 0.005 - elapsed);
        EXPECT_EQ(applies(), count) << "before " << at;
        engine.loop.advance(0.01);
        EXPECT_EQ(applies(), count + 1) << "at " << at;
        elapsed = at + 0.005;
    }
    engine.loop.advance(10);
    EXPECT_EQ(applies(), before + 11);

    // Gone before its later applies: they do nothing.
    windows->refresh();
    windows.reset();
    // Counted on the display, which outlives the controller. The 3 seconds that follow go past the
    // last delay of 2 seconds, so a leftover apply would show as another read.
    int reads = display->screenReads;
    engine.loop.advance(3);
    EXPECT_EQ(display->screenReads, reads);
    EXPECT_TRUE(display->host.windows().empty());
}

TEST_F(WallpaperFixture, EverySettingsChangeAfterSubscribingAppliesOnce) {
    start({left, right});
    // Starting applies nothing by itself; the first windows come with the first saved change.
    EXPECT_EQ(applies(), 0);
    EXPECT_TRUE(windows->renderWindows().empty());

    ASSERT_TRUE(c().saveWallpaperSettings(settings(WallpaperDisplayMode::allScreens)));
    EXPECT_EQ(applies(), 1);
    EXPECT_EQ(windows->renderWindows().size(), 2u);
    ASSERT_TRUE(c().saveDisplayChoice(WallpaperDisplayMode::mainScreen));
    EXPECT_EQ(applies(), 2);
    EXPECT_EQ(windows->renderWindows().size(), 1u);
    // Saving the same settings changes nothing and applies nothing.
    ASSERT_TRUE(c().saveWallpaperSettings(c().wallpaperSettings().get()));
    // Lets work still waiting in the loop run first, so that a late apply would be counted too.
    engine.loop.runUntilIdle();
    EXPECT_EQ(applies(), 2);
}

TEST_F(WallpaperFixture, ClosingEverythingEmptiesTheCachesEvenWithoutWindows) {
    start({left, right});
    // No window has been opened yet, so the emptying cannot hang on there being one to close.
    fillCaches();
    windows->closeAllWindows();
    EXPECT_EQ(ForestSceneCaches::assets().count(), 0u);

    windows->apply(settings(WallpaperDisplayMode::allScreens));
    fillCaches();
    windows->closeAllWindows();
    EXPECT_TRUE(windows->renderWindows().empty());
    EXPECT_TRUE(display->host.windows().empty());
    EXPECT_EQ(ForestSceneCaches::assets().count(), 0u);
    EXPECT_FALSE(windows->isDefiningArea());
}

// The look page: the theme cards over the stored theme, the wallpaper rows over the engine, and
// the companion row.

#include "TimerSettingsFixture.h"

#include "platform/foundation/UserDefaults.h"
#include "support/ProcessSettings.h"
#include "ui/settings/LookSettingsView.h"

#include <gtest/gtest.h>

namespace look_page_test {

using namespace orvane;
using namespace orvane::platform::ui;
using namespace orvane::testing;

namespace {

struct LookPage : TimerSettingsFixture {
    int toggles = 0;
    int areaRequests = 0;

    ScopedStandardDefaults standard{defaults};

    std::unique_ptr<ViewDriver> page() {
        FocusAppController* c = controller ? controller.get() : &launch();
        return drive(LookSettingsView{c, nullptr, [this] { ++toggles; }, [this] { ++areaRequests; }}, {760, 1100});
    }
    static std::vector<std::string> selectedThemes(ViewDriver& d) {
        std::vector<std::string> selected;
        for (const char* title : {"Cream", "Forest dark", "Match system"})
            if (d.accessibilityElement(title).has(AccessibilityTrait::selected)) selected.push_back(title);
        return selected;
    }
};

} // namespace

TEST_F(LookPage, TheThemeCardsFollowTheStoredTheme) {
    auto d = page();
    EXPECT_EQ(selectedThemes(*d), std::vector<std::string>{"Forest dark"}) << "nothing stored";
    EXPECT_EQ(d->accessibilityElement("App theme").children.size(), 3u);
    defaults.set("appearance.theme", "Dark");
    d->update();
    EXPECT_TRUE(selectedThemes(*d).empty()) << "a name in another letter case";
    d->tap(d->label("Cream"));
    d->update();
    EXPECT_EQ(defaults.stringValue("appearance.theme"), "cream");
    EXPECT_EQ(selectedThemes(*d), std::vector<std::string>{"Cream"});
    d->tap(d->label("Match system"));
    EXPECT_EQ(defaults.stringValue("appearance.theme"), "system");
}

TEST_F(LookPage, TheWallpaperRowsShowTheDefaultRecord) {
    auto d = page();
    EXPECT_FALSE(isOn(*d, "Halloween atmosphere"));
    EXPECT_TRUE(isOn(*d, "Show world on desktop"));
    EXPECT_EQ(choiceIn(*d, "Display"), "Main Display");
    EXPECT_TRUE(d->accessibilityElement("Automatic").has(AccessibilityTrait::selected));
    EXPECT_FALSE(d->accessibilityElement("Reduced").has(AccessibilityTrait::selected));
    EXPECT_TRUE(isOn(*d, "Celebrate a planted tree"));
    EXPECT_FALSE(isOn(*d, "Reduce motion"));
}

TEST_F(LookPage, HidingTheWorldRestsOnlyTheDisplayChoice) {
    auto& c = launch();
    auto d = page();
    popUp(*d, "Display").items()[0].action();
    d->update();
    ASSERT_EQ(c.wallpaperSettings().get().displayMode, WallpaperDisplayMode::allScreens);

    d->tap(toggle(*d, "Show world on desktop"));
    d->advance(1);
    EXPECT_TRUE(c.wallpaperSettings().get().isWallpaperHidden);
    EXPECT_FALSE(named(*d, "Display").isEnabled());
    EXPECT_EQ(choiceIn(*d, "Display"), "All Displays");
    EXPECT_TRUE(named(*d, "Rendering").isEnabled());
    for (const char* other : {"Halloween atmosphere", "Show world on desktop", "Celebrate a planted tree", "Reduce motion"})
        EXPECT_TRUE(toggle(*d, other).isEnabled()) << other;

    d->tap(d->label("Reduced"));
    EXPECT_EQ(c.wallpaperSettings().get().performanceMode, WallpaperPerformanceMode::reduced);
    d->tap(toggle(*d, "Show world on desktop"));
    d->advance(1);
    EXPECT_FALSE(c.wallpaperSettings().get().isWallpaperHidden);
    EXPECT_TRUE(named(*d, "Display").isEnabled());
}

TEST_F(LookPage, ARefusedSaveFlipsTheSwitchBack) {
    auto& c = launch();
    auto d = page();
    writesFail = true;
    d->tap(toggle(*d, "Reduce motion"));
    d->advance(1);
    EXPECT_FALSE(isOn(*d, "Reduce motion"));
    EXPECT_FALSE(c.wallpaperSettings().get().reduceMotion);
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save wallpaper settings.");
}

TEST_F(LookPage, SetAreaIsNeverOfferedAndTheCompanionRowTogglesIt) {
    auto d = page();
    EXPECT_FALSE(named(*d, "Define Display Area").isEnabled());
    d->tap(d->text("Set Area\u2026"));
    EXPECT_FALSE(d->accessibilityActivate(d->accessibilityElement("Define Display Area")));
    EXPECT_EQ(areaRequests, 0);

    EXPECT_TRUE(d->text("Your companion on the desktop. Also with Ctrl+Alt+T."));
    d->tap(d->text("Show or hide"));
    EXPECT_EQ(toggles, 1);
}

} // namespace look_page_test

// The look page: the theme cards over the stored theme, the wallpaper rows over the engine, and
// the companion's section (or, without the companion's window, its one button).

#include "TimerSettingsFixture.h"

#include "platform/foundation/UserDefaults.h"
#include "support/ProcessSettings.h"
#include "support/TestPaths.h"
#include "ui/settings/LookSettingsView.h"
#include "ui/settings/PibbetSettingsSection.h"

#include <gtest/gtest.h>

namespace look_page_test {

using namespace orvane;
using namespace orvane::platform::ui;
using namespace orvane::testing;

namespace {

// Drives the look page and checks that its controls follow what lies behind them: the theme name
// in the user defaults, the wallpaper settings of the controller, and the companion's published
// flags. The fixture plays the companion, with closures that record each command and then change
// the flag the page reads back. Without a companion the page offers one button instead, whose
// callback is counted in toggles. Tests call update() or advance() after a change before they read
// the page again, while stored values can be read right after a tap.
struct LookPage : TimerSettingsFixture {
    int toggles = 0;
    int areaRequests = 0;

    // Puts the fixture's defaults in place of the standard ones for the length of a test, so a
    // theme written through either is seen by both. The defaults belong to the base class, so they
    // are built before this member and destroyed after it.
    ScopedStandardDefaults standard{defaults};

    // The companion's window as the page sees it: what it publishes, and its commands counted.
    platform::Published<bool> pibbetVisible{false}, pibbetOnTop{true};
    std::vector<std::string> pibbetCalls;

    // Without a companion the optional stays empty, which is what makes the page show its single
    // button. The closures capture the fixture and the companion holds pointers to its flags, so
    // the returned driver must not outlive the test.
    std::unique_ptr<ViewDriver> page(bool withCompanion = false) {
        FocusAppController* c = controller ? controller.get() : &launch();
        std::optional<PibbetSettingsSection::Companion> pibbet;
        if (withCompanion)
            pibbet = PibbetSettingsSection::Companion{
                &pibbetVisible, &pibbetOnTop,
                [this] {
                    pibbetCalls.push_back("show");
                    pibbetVisible.set(true);
                },
                [this] {
                    pibbetCalls.push_back("hide");
                    pibbetVisible.set(false);
                },
                [this] {
                    pibbetCalls.push_back("toggle on top");
                    // The new value depends on the published one: a second press undoes the first.
                    pibbetOnTop.set(!pibbetOnTop.get());
                }};
        return drive(LookSettingsView{c, pibbet, [this] { ++toggles; }, [this] { ++areaRequests; }}, {760, 1200});
    }
    // Collects each selected card instead of stopping at the first, so both no selection and a
    // double one show up in a comparison. The order is that of the titles below, not the order of
    // selection.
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
    // Theme names are matched by exact letter case. An unknown name is not treated like a missing
    // one: with nothing stored "Forest dark" is selected, with this value no card is.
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
    // Nothing is saved before page() launches the controller, so each control shows the settings'
    // default value.
    auto d = page();
    EXPECT_FALSE(isOn(*d, "Halloween atmosphere"));
    EXPECT_TRUE(isOn(*d, "Show world on desktop"));
    EXPECT_EQ(choiceIn(*d, "Display"), "Main Display");
    EXPECT_DOUBLE_EQ(named(*d, "Display").frame().width, 160);
    EXPECT_TRUE(d->accessibilityElement("Automatic").has(AccessibilityTrait::selected));
    EXPECT_FALSE(d->accessibilityElement("Reduced").has(AccessibilityTrait::selected));
    EXPECT_TRUE(isOn(*d, "Celebrate a planted tree"));
    EXPECT_FALSE(isOn(*d, "Reduce motion"));
}

TEST_F(LookPage, HidingTheWorldRestsOnlyTheDisplayChoice) {
    auto& c = launch();
    auto d = page();
    // Runs the first entry's action directly, without opening the menu. It is "All Displays",
    // which differs from the default, so the check further down can tell a kept choice from a
    // reset one.
    popUp(*d, "Display").items()[0].action();
    d->update();
    // Stops here if the choice was not stored, since the rest of the test relies on it.
    ASSERT_EQ(c.wallpaperSettings().get().displayMode, WallpaperDisplayMode::allScreens);

    d->tap(toggle(*d, "Show world on desktop"));
    d->advance(1);
    EXPECT_TRUE(c.wallpaperSettings().get().isWallpaperHidden);
    EXPECT_FALSE(named(*d, "Display").isEnabled());
    // The resting pop-up still shows the chosen display; hiding the world does not reset it.
    EXPECT_EQ(choiceIn(*d, "Display"), "All Displays");
    EXPECT_TRUE(named(*d, "Rendering").isEnabled());
    for (const char* other : {"Halloween atmosphere", "Show world on desktop", "Celebrate a planted tree", "Reduce motion"})
        EXPECT_TRUE(toggle(*d, other).isEnabled()) << other;

    // The rendering mode can be changed while the world is hidden, and the change is stored.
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
    // Set only once the controller is launched and the page drawn, so the save behind the next tap
    // is the one that is refused.
    writesFail = true;
    d->tap(toggle(*d, "Reduce motion"));
    d->advance(1);
    // The switch shows the controller's settings, which keep their old value when the save fails.
    EXPECT_FALSE(isOn(*d, "Reduce motion"));
    EXPECT_FALSE(c.wallpaperSettings().get().reduceMotion);
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save wallpaper settings.");
}

// The forest's picture stays the desktop's backdrop where what the program remembered of the
// person's own cannot be used: the sentence naming the file kept aside, and what to do, stand under
// the switch they turn off to get their backdrop back, until the next look finds nothing wrong.
TEST_F(LookPage, AnUnusableMemoryOfTheBackdropIsSaidUnderTheWorldSwitch) {
    auto& c = launch();
    auto d = page();
    const std::string advice = " To end this, choose your backdrop in the desktop's settings, then remove that file.";
    const std::string sentence =
        "The saved desktop settings in /home/p/.config/Kestrune/SavedDesktopSettings/Backdrop.json cannot be used: it is "
        "not valid JSON. It is kept as /home/p/.config/Kestrune/SavedDesktopSettings/Backdrop.json.damaged, and the "
        "settings it covers are left as they are until it is removed.";
    // Remembered to show at the end that clearing the problem restores exactly the same texts,
    // with no leftover row.
    const auto rowsBefore = d->shownTexts();

    // The controller is given only the sentence; the advice is added by the page, which is why the
    // text looked up next is the two joined.
    c.setDesktopBackdropProblems({sentence});
    d->update();
    auto said = d->text(sentence + advice);
    ASSERT_TRUE(said) << d->dump();
    EXPECT_FALSE(said.isTruncated());
    EXPECT_NE(said.fill(), d->text("Show world on desktop").fill()) << "said in the error colour, not as a row's title";
    // Vertical positions grow downward, so this and the next check place the sentence between the
    // world switch and the display row.
    EXPECT_GT(said.frame().y, toggle(*d, "Show world on desktop").frame().maxY());
    EXPECT_LT(said.frame().maxY(), d->text("Show your world on").frame().y);
    // Taller than two font sizes means more than one line; together with isTruncated() above, the
    // whole sentence is shown.
    EXPECT_GT(said.frame().height, 2 * said.font().size) << "wrapped, whole";
    d->writePNG(orvane::test::pictureFolder("look-page") / "backdrop-memory-unusable.png");

    c.setDesktopBackdropProblems({});
    d->update();
    EXPECT_EQ(d->shownTexts(), rowsBefore);
}

TEST_F(LookPage, SetAreaIsNeverOfferedAndTheCompanionRowTogglesIt) {
    auto d = page();
    EXPECT_FALSE(named(*d, "Define Display Area").isEnabled());
    d->tap(d->text("Set Area\u2026"));
    // The tap above and this activation through assistive technology are separate ways in, and
    // neither may reach the area callback.
    EXPECT_FALSE(d->accessibilityActivate(d->accessibilityElement("Define Display Area")));
    EXPECT_EQ(areaRequests, 0);

    EXPECT_TRUE(d->text("Your companion on the desktop. Also with Ctrl+Shift+T."));
    d->tap(d->text("Show or hide"));
    EXPECT_EQ(toggles, 1);
}

TEST_F(LookPage, TheCompanionsSectionFollowsItsWindowAndCallsItsCommands) {
    auto d = page(true);
    // With a companion its section takes the place of the single button.
    EXPECT_FALSE(d->text("Show or hide"));
    EXPECT_TRUE(d->text("A small companion on your desktop. Also with Ctrl+Shift+T."));
    EXPECT_TRUE(d->text("Stay above other floating panels."));
    EXPECT_FALSE(isOn(*d, "Pibbet companion"));
    EXPECT_TRUE(isOn(*d, "Keep on top"));

    d->tap(toggle(*d, "Pibbet companion"));
    d->update();
    EXPECT_TRUE(isOn(*d, "Pibbet companion"));
    // Hidden from elsewhere (the main menu): the switch follows.
    pibbetVisible.set(false);
    d->update();
    EXPECT_FALSE(isOn(*d, "Pibbet companion"));
    d->tap(toggle(*d, "Pibbet companion"));
    d->update();
    d->tap(toggle(*d, "Pibbet companion"));
    d->update();
    // Hiding from elsewhere changes the flag without a command, so the second tap asks for "show"
    // again and only the third for "hide".
    EXPECT_EQ(pibbetCalls, (std::vector<std::string>{"show", "show", "hide"}));

    // Pinning follows the companion, which only has a toggle.
    pibbetCalls.clear();
    d->tap(toggle(*d, "Keep on top"));
    d->update();
    EXPECT_FALSE(isOn(*d, "Keep on top"));
    EXPECT_EQ(pibbetCalls, std::vector<std::string>{"toggle on top"});
    // The callback of the page without a companion is never used while the section is there.
    EXPECT_EQ(toggles, 0);
}

TEST_F(LookPage, KeepOnTopPressesTheCompanionsToggleOnlyForARealChange) {
    // Show and hide are left empty because only the toggle is wanted here. This toggle records the
    // press without changing the flag, so the flag stays at what the loop sets.
    auto onTop = PibbetSettingsSection::onTopBinding(
        {&pibbetVisible, &pibbetOnTop, {}, {}, [this] { pibbetCalls.push_back("toggle on top"); }});
    for (bool pinned : {true, false}) {
        pibbetOnTop.set(pinned);
        pibbetCalls.clear();
        // Setting the value already published must do nothing: a press would flip it, so asking
        // for pinned on a pinned companion would unpin it.
        onTop.set(pinned);
        EXPECT_TRUE(pibbetCalls.empty()) << pinned;
        onTop.set(!pinned);
        EXPECT_EQ(pibbetCalls.size(), 1u) << pinned;
    }
}

} // namespace look_page_test

// The Timer page over the engine: what its controls show, what they save, and when they wait.

#include "TimerSettingsFixture.h"

#include "model/species/TreeSpecies.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Stack.h"
#include "session/FocusAutoStartIntent.h"
#include "ui/editors/TimerPresetEditorState.h"
#include "ui/settings/TimerResetButton.h"
#include "ui/settings/TimerSettingsView.h"
#include "world/theme/ForestTheme.h"

#include <gtest/gtest.h>

namespace timer_settings_page_test {

using namespace orvane;
using namespace orvane::platform::ui;
using namespace orvane::testing;

namespace {

// The page keeps a pointer to `editor`, so it lives in the fixture, which outlasts the drivers
// that the tests hold as locals.
struct TimerPage : TimerSettingsFixture {
    TimerPresetEditorState editor;

    // Reuses the controller if the test has already launched one, so the page and the test's own
    // reference act on the same engine. Otherwise it launches one.
    std::unique_ptr<ViewDriver> page() {
        FocusAppController* c = controller ? controller.get() : &launch();
        // The reset button sits in the page's header, which the dashboard draws.
        return drive(VStack(HorizontalAlignment::leading, 12, {TimerResetButton{c}, TimerSettingsView{c, &editor}}), {860, 1400});
    }
    // Aims 7 points in from the stepper's right edge and 5 above or below its middle, as y grows
    // downwards. With a right edge at 200 and a middle at 50, up taps (193, 45) and down taps
    // (193, 55).
    static void tapArrow(ViewDriver& d, std::string_view title, bool up) {
        Rect f = control(d, "Stepper", title).frame();
        d.tap({f.maxX() - 7, f.midY() + (up ? -5 : 5)});
        d.update();
    }
};

} // namespace

// Runs every duration through its own bounds on one page, checking both the controller's value and
// the number shown.
TEST_F(TimerPage, SteppersStopAtTheBoundsOfEachDuration) {
    struct Case {
        const char* title;
        std::int64_t PomodoroSettings::*field;
        std::int64_t lower, upper;
    };
    const Case cases[] = {
        {"Focus", &PomodoroSettings::focusMinutes, 1, 180},
        {"Short break", &PomodoroSettings::shortBreakMinutes, 1, 60},
        {"Long break", &PomodoroSettings::longBreakMinutes, 1, 90},
        {"Long break after", &PomodoroSettings::longBreakInterval, 1, 12},
    };
    auto& c = launch();
    auto d = page();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        // For Focus the three runs are 180 going up, 1 going down and 179 going up. The first two
        // must not move at all; the third must reach 180 with the first tap and stay there on the
        // second.
        for (auto [start, up, expected] : {std::tuple{k.upper, true, k.upper}, std::tuple{k.lower, false, k.lower},
                                           std::tuple{k.upper - 1, true, k.upper}}) {
            // Starts from a copy of the current settings, so that saving the whole value changes
            // only the field under test.
            PomodoroSettings s = c.settings().get();
            s.*k.field = start;
            c.saveTimerSettings(s);
            // The page has to take in the saved start value before the taps, or the stepper would
            // count from the previous run's number.
            d->update();
            tapArrow(*d, k.title, up);
            tapArrow(*d, k.title, up);
            EXPECT_EQ(c.settings().get().*k.field, expected);
            EXPECT_EQ(shownIn(*d, k.title), std::to_string(expected));
        }
    }
}

TEST_F(TimerPage, AFailedSaveShowsTheStoreWarningUntilAChangeIsSaved) {
    auto& c = launch();
    auto d = page();
    // Set only after the launch and the first build, so the failing write is the one made by
    // typing.
    writesFail = true;
    typeInto(*d, "Focus", "40");
    Inspected warning = d->text("ORVANE could not save timer settings.");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning.font(), Font::named("Figtree-Regular", 12));
    EXPECT_EQ(Color(*warning.fill()).hexString(), "#D67E6F");
    // The refused value stays in use for this run.
    EXPECT_EQ(c.settings().get().focusMinutes, 40);

    // Letting writes succeed again does not clear the warning by itself; it takes a save that goes
    // through.
    writesFail = false;
    typeInto(*d, "Focus", "40");   // equal: nothing is saved, the warning stays
    EXPECT_TRUE(d->text("ORVANE could not save timer settings."));
    // 41 differs from the 40 in use, so this entry is really saved and the warning goes.
    typeInto(*d, "Focus", "41");
    EXPECT_FALSE(d->text("ORVANE could not save timer settings."));
}

TEST_F(TimerPage, SwitchingAnAutomaticStartOffCancelsItsCountdown) {
    struct Case {
        const char* toggle;
        FocusAutoStartIntent intent;
        const char* status;
    };
    const Case cases[] = {
        {"Start breaks automatically", FocusAutoStartIntent::breakSession(SessionKind::shortBreak), "Short Break ready"},
        {"Start the next focus after a break", FocusAutoStartIntent::focus(), "Ready to focus"},
    };
    auto& c = launch();
    PomodoroSettings both = c.settings().get();
    // Both switches start on because the cases share the page: the first turns off only the break
    // switch, leaving the focus switch on for the second.
    both.autoStartBreak = both.autoStartFocus = true;
    c.saveTimerSettings(both);
    auto d = page();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.toggle);
        // Starts the countdown directly from the intent, so no session has to run to its end
        // first.
        c.startAutoStartCountdown(k.intent);
        // Without a running countdown and a switch that is on, the expectations after the tap
        // could hold without the tap doing anything.
        ASSERT_TRUE(c.autoStartCountdown().get());
        ASSERT_TRUE(isOn(*d, k.toggle));
        d->tap(toggle(*d, k.toggle));
        d->update();
        EXPECT_FALSE(isOn(*d, k.toggle));
        EXPECT_FALSE(c.autoStartCountdown().get());
        // The status shows what is waiting once the countdown is gone: a short break in the first
        // case, a focus in the second.
        EXPECT_EQ(c.statusText().get(), k.status);
    }
}

// Walks one engine through idle, plain focus, pause, idle and a routine run, comparing the page
// with one table row per state.
TEST_F(TimerPage, WhatWaitsWhileASessionOrARoutineRuns) {
    auto& c = launch();
    auto d = page();
    const char* durations[] = {"Focus", "Short break", "Long break", "Long break after"};
    auto enabled = [&](const char* kind, std::string_view label) { return control(*d, kind, label).isEnabled(); };
    // The lookup returns the menu's node, so it is wrapped to ask whether it is enabled.
    auto picker = [&](std::string_view title) {
        return Inspected(&launchMenu(*d, title)).isEnabled();
    };
    // The controls fall into three groups that wait differently. The automatic-start switches stay
    // usable in a plain session, paused or not, and are disabled only in a routine run; the other
    // two groups wait in both.
    struct Row {
        const char* state;
        bool durationsAndPickers, betweenRounds, reset;
    };
    auto check = [&](const Row& row) {
        SCOPED_TRACE(row.state);
        // The state is changed through the controller, so the page is brought up to date before
        // its controls are read.
        d->update();
        for (const char* title : durations) {
            EXPECT_EQ(enabled("TextField", title), row.durationsAndPickers) << title;
            EXPECT_EQ(enabled("Stepper", title), row.durationsAndPickers) << title;
        }
        for (const char* title : {"Project", "Tree", "Routine on launch"}) EXPECT_EQ(picker(title), row.durationsAndPickers) << title;
        for (const char* title : {"Start breaks automatically", "Start the next focus after a break"})
            EXPECT_EQ(enabled("Toggle", title), row.betweenRounds) << title;
        EXPECT_EQ(enabled("Button", "Reset to defaults"), row.reset);
    };
    check({"idle", true, true, true});
    c.startFocus();
    check({"plain focus", false, true, false});
    // The switches still save during a plain session.
    d->tap(toggle(*d, "Start breaks automatically"));
    EXPECT_TRUE(c.settings().get().autoStartBreak);
    c.togglePause();
    check({"paused focus", false, true, false});
    c.cancelSession();
    check({"idle again", true, true, true});
    // With a preset selected the same `startFocus` begins a routine, which is the only state here
    // that also disables the automatic-start switches.
    c.selectTimerPreset(c.timerPresets().get().front().id);
    c.startFocus();
    ASSERT_TRUE(c.activeTimerPresetRun().get());
    check({"routine run", false, false, false});
}

TEST_F(TimerPage, ThePickersShowAndMarkTheCurrentChoices) {
    auto& c = launch();
    auto d = page();
    const auto& species = ForestTheme::active().treeSpecies;
    EXPECT_EQ(launchMenuLabel(*d, "Tree"), "Tree: " + TreeSpecies::resolve(c.settings().get().selectedTreeSpeciesID).name);
    std::vector<std::string> speciesTitles;
    for (const auto& item : launchMenu(*d, "Tree").items()) speciesTitles.push_back(item.title);
    // The menu has one entry per species of the active theme, so its last item can be matched with
    // `species.back()` below.
    ASSERT_EQ(speciesTitles.size(), species.size());
    // The label leads with the species' picture, 16 points square.
    Inspected picture = launchMenuView(*d, "Tree").find([](const Node& n) { return std::string_view(n.kindName()).find("AssetSpriteView") != std::string_view::npos; });
    ASSERT_TRUE(picture);
    EXPECT_DOUBLE_EQ(picture.frame().width, 16);
    EXPECT_DOUBLE_EQ(picture.frame().height, 16);
    EXPECT_EQ(speciesTitles.front(), species.front().name);

    // The routine menu leads with "Custom focus", marked while no routine is chosen.
    auto& routines = launchMenu(*d, "Routine on launch");
    EXPECT_EQ(launchMenuLabel(*d, "Routine on launch"), "Routine on launch: Custom focus");
    EXPECT_EQ(routines.items().front().title, "Custom focus");
    EXPECT_EQ(checkedItems(routines), std::vector<std::string>{"Custom focus"});
    // The extra entry is "Custom focus" at index 0, so index 1 is the first preset, whose name is
    // expected after the choice.
    ASSERT_EQ(routines.items().size(), c.timerPresets().get().size() + 1);
    // Runs the item's action directly, which makes the choice without opening the menu.
    routines.items()[1].action();
    d->update();
    const std::string chosen = c.timerPresets().get().front().name;
    EXPECT_EQ(launchMenuLabel(*d, "Routine on launch"), "Routine on launch: " + chosen);
    // The menu is looked up again because `routines` was taken from the page before the update.
    // Comparing the full list also shows that "Custom focus" has lost its mark.
    EXPECT_EQ(checkedItems(launchMenu(*d, "Routine on launch")), std::vector<std::string>{chosen});

    // Choosing a tree saves it; the project menu marks the selected project.
    launchMenu(*d, "Tree").items().back().action();
    d->update();
    EXPECT_EQ(c.settings().get().selectedTreeSpeciesID, species.back().id);
    EXPECT_EQ(checkedItems(launchMenu(*d, "Tree")), std::vector<std::string>{species.back().name});
    EXPECT_EQ(launchMenuLabel(*d, "Project"), "Project: " + c.selectedProject().name);
    EXPECT_EQ(checkedItems(launchMenu(*d, "Project")), std::vector<std::string>{c.selectedProject().name});
}

// The store keeps only species of the loaded theme, so a theme without the stored one is a case of
// the menu alone.
TEST(TimerSettingsTreeMenu, AStoredSpeciesTheThemeLacksMarksNoEntry) {
    // The theme is cut down to two catalog species so that the stored "oak" matches neither of
    // them.
    std::vector<TreeSpecies> theme{TreeSpecies::catalog()[1], TreeSpecies::catalog()[2]};
    std::vector<std::string> chosen;
    // The entries are built without a page or an engine, and the callback only records the id it
    // receives.
    auto entries = TimerSettingsView::treeEntries(theme, "oak", [&](const std::string& id) { chosen.push_back(id); });
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) EXPECT_FALSE(entry.selected) << entry.title;
    EXPECT_EQ(entries[1].title, theme[1].name);
    // Uses the second entry, so an action that always passed the first species' id would be
    // caught.
    entries[1].action();
    EXPECT_EQ(chosen, std::vector<std::string>{theme[1].id});
    // The counterpart to the loop above: an id the theme does have marks its entry, so the
    // unmarked entries there come from the missing species.
    EXPECT_TRUE(TimerSettingsView::treeEntries(theme, theme[0].id, [](const std::string&) {})[0].selected);
}

} // namespace timer_settings_page_test

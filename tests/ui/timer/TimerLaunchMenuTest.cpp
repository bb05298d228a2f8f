/*
 * Opens the timer launch menu in a view driver and checks which entries it lists, which action a
 * choice runs and how keyboard, pointer and assistive technology reach it. Most menu tests use
 * Menus, whose entries count their choices, and the helpers below that find the control and open
 * or close its menu. A second group puts the end-preset confirmation over a real preset run and
 * checks that declining leaves the run alone. The last test writes snapshots of both in light and
 * dark.
 */
#include "TimerFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/MenuNodes.h"
#include "support/SnapshotSupport.h"
#include "ui/design/OrvaneDesign.h"
#include "ui/design/TimerLaunchMenu.h"
#include "ui/timer/EndTimerPresetConfirmation.h"

#include <gtest/gtest.h>

namespace orvane::timer_launch_menu_test {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;
using platform::display::Modifier;

// A launch menu at the top of a small window; each entry counts its choices.
struct Menus {
    // One counter for each entry that has an action, numbered by action and not by position: "New
    // Project…" is the fifth entry but counts in slot 3, since "Archived" has no action. Slot 1
    // belongs to the separator and must stay 0.
    std::vector<int> chosen = std::vector<int>(4, 0);

    std::vector<TimerLaunchMenuEntry> entries() {
        // The actions keep a pointer to this object, so a Menus must outlive the driver showing
        // it; the tests declare it before the driver for that reason.
        auto count = [this](int i) { return [this, i] { ++chosen[static_cast<std::size_t>(i)]; }; };
        return {
            {.title = "Thesis", .selected = true, .dotHex = "#AEBF92", .action = count(0)},
            // An empty title is a separator, action and dot or not.
            {.title = "", .dotHex = "#D67E6F", .action = count(1)},
            {.title = "Garden", .selected = true, .subtitle = "Home · 2 open", .action = count(2)},
            {.title = "Archived"},
            {.title = "New Project…", .action = count(3)},
        };
    }
    // The spacer and the top-leading frame hold the control in the upper left corner, which leaves
    // room for the menu below and empty space to click on.
    View view() {
        return VStack({TimerLaunchMenu{"Project", "Thesis", entries(), Text("Thesis ▾").padding(6)}, Spacer()})
            .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()});
    }
};

bool menuIsOpen(ViewDriver& d) {
    auto shown = d.presentations();
    return std::any_of(shown.begin(), shown.end(), [](Presentation* p) { return p->kind() == PresentationKind::menu; });
}

// Does nothing harmful when no menu is open, so it can follow a key that was not meant to open
// one. The update lets the view take in the dismissal before the next step.
void closeMenus(ViewDriver& d) {
    for (Presentation* p : d.presentations()) p->dismiss();
    d.update();
}

// Searched for anew on each call, so the result belongs to the tree as it is now and not to one
// from before an update.
Inspected control(ViewDriver& d) {
    return d.root().find([](const Node& n) { return dynamic_cast<const MenuButtonNode*>(&n) != nullptr; });
}

TEST(TimerLaunchMenu, EntriesBecomeItemsAtTheirOwnPositions) {
    Menus menus;
    ViewDriver d(menus.view(), {320, 300});
    auto& button = dynamic_cast<MenuButtonNode&>(control(d).node());
    using Kind = MenuItem::Kind;
    std::vector<Kind> kinds;
    for (const auto& item : button.items()) kinds.push_back(item.kind);
    // The separator keeps its place among the items. Dropping it would shift the later ones, and a
    // choice could then run its neighbor's action.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::action, Kind::separator, Kind::action, Kind::action, Kind::action}));
    // The second entry was given a dot color, but as a separator it shows none.
    EXPECT_FALSE(button.items()[1].dot);
    EXPECT_TRUE(button.items()[0].dot);
    EXPECT_EQ(button.items()[2].subtitle, "Home · 2 open");

    d.tap(d.text("Thesis ▾"));
    ASSERT_TRUE(menuIsOpen(d));
    // Both selected entries carry a check mark; the entry without an action shows but is disabled.
    for (const char* title : {"Thesis", "Garden"}) EXPECT_TRUE(d.accessibilityElement(title).has(AccessibilityTrait::selected)) << title;
    EXPECT_FALSE(d.accessibilityElement("New Project…").has(AccessibilityTrait::selected));
    EXPECT_TRUE(d.text("Archived"));
    EXPECT_TRUE(d.text("Home · 2 open"));
    // A tap on the disabled entry neither runs anything nor closes the menu, so the user can still
    // choose.
    d.tap(d.text("Archived"));
    EXPECT_TRUE(menuIsOpen(d));

    // The entry after the separator runs its own action, once.
    d.tap(d.text("Garden"));
    EXPECT_FALSE(menuIsOpen(d));
    EXPECT_EQ(menus.chosen, (std::vector<int>{0, 0, 1, 0}));

    // From the keyboard the highlight passes over the separator and the disabled entry.
    d.tap(d.text("Thesis ▾"));
    // Three entries can be highlighted, "Thesis", "Garden" and "New Project…", so three steps
    // reach the last one and Return raises slot 3. Were the separator or "Archived" a stop, the
    // highlight would end on an earlier entry.
    for (int i = 0; i < 3; ++i) d.key(keys::down);
    d.key(keys::returnKey);
    EXPECT_EQ(menus.chosen, (std::vector<int>{0, 0, 1, 1}));
}

TEST(TimerLaunchMenu, AChoiceRunsWhatTheLatestUpdateListsThere) {
    // Shared pointers let the test change the list and read the result while the driver holds its
    // own copy of the view.
    auto order = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"Thesis", "Garden"});
    auto ran = std::make_shared<std::string>();
    struct Switching {
        std::shared_ptr<std::vector<std::string>> order;
        std::shared_ptr<std::string> ran;
        View body() const {
            std::vector<TimerLaunchMenuEntry> entries;
            // Each action writes its own entry's name, captured by value, so the result tells
            // which entry's action ran, whatever position it had.
            for (const auto& name : *order) entries.push_back({.title = name, .action = [r = ran, name] { *r = name; }});
            return View(TimerLaunchMenu{"Project", (*order)[0], entries, Text("Choose")}).frame(200, 40, Alignment::topLeading());
        }
    };
    ViewDriver d(Switching{order, ran}, {300, 200});
    d.tap(d.text("Choose"));
    *order = {"Garden", "Thesis"};
    // The order is swapped while the menu is open: "Garden" moves from the second place to the
    // first. The text tapped and the action run must come from the same update; new texts with old
    // actions, or the reverse, would write "Thesis".
    d.graph().invalidate();
    d.tap(d.texts("Garden").back());
    EXPECT_EQ(*ran, "Garden");
}

TEST(TimerLaunchMenu, OpensFromTheKeyboardWithAnyModifiersAndThroughAssistiveTechnology) {
    Menus menus;
    ViewDriver d(menus.view(), {320, 300});
    d.setWindowFocused(true);
    struct Case {
        const char* what;
        std::uint32_t key;
        platform::display::Modifiers modifiers;
        bool opens;
    };
    const Case cases[] = {
        {"Down", keys::down, {}, true},
        {"Up", keys::up, {}, true},
        {"Return", keys::returnKey, {}, true},
        {"Control-Down", keys::down, Modifier::control, true},
        {"Alt-Up", keys::up, Modifier::alt, true},
        {"Control-Alt-Return", keys::returnKey, Modifier::control | Modifier::alt, true},
        {"Space", keys::space, {}, true},
        {"a letter", 'a', {}, false},
        {"Left", keys::left, {}, false},
    };
    for (const auto& c : cases) {
        // Focus is set again for each case, because the menu opened and closed in the case before
        // may have moved it.
        d.graph().focus(control(d).node());
        d.key(c.key, c.modifiers);
        // The message names the case, since all of them fail on this one line.
        EXPECT_EQ(menuIsOpen(d), c.opens) << c.what;
        closeMenus(d);
    }

    // The spoken label joins the menu's title and its current value, and so stands in for the
    // drawn label.
    auto element = d.accessibilityElement("Project: Thesis");
    EXPECT_TRUE(element.has(AccessibilityTrait::popUpButton));
    // The drawn label is not read a second time.
    for (const auto& e : d.accessibilityElements()) EXPECT_NE(e.label, "Thesis ▾");
    EXPECT_TRUE(d.accessibilityActivate(element));
    EXPECT_TRUE(menuIsOpen(d));
    closeMenus(d);
    EXPECT_EQ(d.findAll([](const Node& n) { return n.help == "Thesis"; }).size(), 1u);
    // Opening with Return or Space must not also choose the first entry, so no counter has moved
    // after all the cases.
    EXPECT_EQ(menus.chosen, (std::vector<int>{0, 0, 0, 0}));
}

TEST(TimerLaunchMenu, TheFocusRingShowsOnlyAfterKeyboardNavigation) {
    Menus menus;
    ViewDriver d(menus.view().modifier(OrvaneFocusVisibilityModifier{}), {320, 300});
    d.setWindowFocused(true);
    // Gives the opacity of the control's first stroked shape, or -1 if it has none. An expected 0
    // therefore means that the ring is there but invisible; a missing ring would fail the test.
    auto ring = [&] {
        for (auto& shape : control(d).findAll([](const Node& n) { return n.kind() == NodeKind::shape; }))
            if (auto stroke = shape.stroke()) return stroke->a;
        return -1.0;
    };
    // Focus set by code does not count as keyboard navigation; the Tab below does, and it leaves
    // the focus on this same control.
    d.graph().focus(control(d).node());
    d.update();
    EXPECT_EQ(ring(), 0) << "focused, but nobody navigates with the keyboard yet";
    d.tab();
    ASSERT_EQ(d.graph().focusedNode(), &control(d).node());
    EXPECT_GT(ring(), 0.5);
    d.hover({300, 280});
    d.tap(Point{300, 280});
    // The click lands on empty space near the lower right corner. Focusing the control again makes
    // sure that the ring is hidden because of the click and not because the focus went elsewhere.
    d.graph().focus(control(d).node());
    d.update();
    EXPECT_EQ(ring(), 0) << "a click hides the rings again";
}

// ---- The end-preset confirmation, over a real preset run.

struct EndPresetConfirmation : testing::TimerFixture {
    // Counts calls of the confirmation's action, so that a second call would show even though the
    // run can end only once.
    int ends = 0;
    View surface(Context& context) {
        // The flag lives in the view's state: the button raises it, and the confirmation gets a
        // binding to the same flag, through which it can lower it again on closing.
        auto confirming = context.state<bool>(false);
        return Button("End…", [confirming] { confirming.set(true); })
            .modifier(EndTimerPresetConfirmation{confirming.binding(), [this] {
                                                     ++ends;
                                                     c().endTimerPreset();
                                                 }})
            .frame({.maxWidth = infinity, .maxHeight = infinity});
    }
    // Gives the driver a view with a body while the state and the counter stay with the test. The
    // plain pointer is valid because the fixture outlives a driver declared inside a test body.
    struct Surface {
        EndPresetConfirmation* test;
        View body(Context& context) const { return test->surface(context); }
    };
};

TEST_F(EndPresetConfirmation, AsksFirstAndOnlyEndPresetEndsTheRun) {
    launch();
    // The preset has to be selected before the focus starts; that is what makes the focus part of
    // a preset run that can be ended.
    config().selectTimerPreset(classic().id);
    c().startFocus();
    ViewDriver d(Surface{this}, {360, 300});
    // Shared by the three ways of declining: the button, Escape and a dismissal from outside. Each
    // must leave the run, its current session and the counter as they were.
    auto runIsUntouched = [&] {
        EXPECT_TRUE(c().activeTimerPresetRun().get());
        EXPECT_TRUE(c().activeSession().get());
        EXPECT_EQ(ends, 0);
    };

    d.tap(d.label("End…"));
    ASSERT_EQ(d.presentations().size(), 1u);
    EXPECT_TRUE(d.text("End this timer preset?"));
    EXPECT_TRUE(d.text("Any current session and remaining rounds will be cancelled. Completed focus rounds and their world elements will be kept."));
    runIsUntouched();

    d.tap(d.label("Keep Running"));
    EXPECT_TRUE(d.presentations().empty());
    runIsUntouched();

    // Asking again also shows that the previous answer left the flag ready to be raised once more.
    d.tap(d.label("End…"));
    d.key(keys::escape);
    EXPECT_TRUE(d.presentations().empty());
    runIsUntouched();

    d.tap(d.label("End…"));
    d.presentations().front()->dismiss();
    d.update();
    EXPECT_TRUE(d.presentations().empty());
    runIsUntouched();

    d.tap(d.label("End…"));
    d.tap(d.label("End Preset"));
    EXPECT_TRUE(d.presentations().empty());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(c().activeTimerPresetRun().get());
    EXPECT_EQ(c().statusText().get(), "Preset ended");
}

// ---- Snapshots, looked at: the project menu of the start panel open over a connected task
// integration, and the confirmation.

struct LaunchMenuLooks : testing::TimerFixture {};

TEST_F(LaunchMenuLooks, TheProjectMenuOpenAndTheConfirmationInBothAppearances) {
    storeLinkedTasks();
    launch();
    loadTaskLists();
    config().selectProject(study);
    // Taken after the lists are loaded and the project is selected, because the entries are
    // computed here once and the page keeps them.
    auto entries = config().projectMenuEntries([] {});
    FocusProject selected = c().selectedProject();
    View label = SettingsMenuLabel{selected.name, View(ProjectDot{selected.colorHex, 8})};
    View page = VStack({View(TimerLaunchMenu{"Project", selected.name, entries, label}).frame({.width = 200, .alignment = Alignment::leading()}), Spacer()})
                    .padding(16)
                    .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
                    .background(Rectangle().fill(OrvanePalette::canvas()));
    ViewDriver menu(page, {340, 260});
    menu.tap(menu.text(selected.name));
    ASSERT_TRUE(menuIsOpen(menu));
    // Two lists are linked to the selected project with one open task each, "Draft intro" and
    // "Water plants", hence 2. The Errands task belongs to another project and is not counted.
    EXPECT_TRUE(menu.text("Home, Inbox · 2 open"));
    EXPECT_TRUE(menu.text("New Project…"));

    // The binding starts out true, so the dialog is up from the beginning and needs no button to
    // open it.
    ViewDriver dialog(Rectangle().fill(OrvanePalette::canvas()).modifier(EndTimerPresetConfirmation{Binding<bool>::variable(true), [] {}}), {340, 260});
    // The menu and the dialog stay open while the scheme changes, so each pair of pictures shows
    // the same state in both appearances.
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        std::string suffix = scheme == ColorScheme::dark ? "-dark" : "-light";
        menu.setColorScheme(scheme);
        dialog.setColorScheme(scheme);
        snapshot(menu, "project-launch-menu" + suffix, 2);
        snapshot(dialog, "end-preset-confirmation" + suffix, 2);
    }
}

} // namespace
} // namespace orvane::timer_launch_menu_test

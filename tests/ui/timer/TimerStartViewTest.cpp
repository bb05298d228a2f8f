/*
 * Shows the start view in a ViewDriver on top of a real controller and checks both what is drawn
 * and what the controller holds afterwards. The StartPanel fixture replaces the view's callbacks
 * with recorders for navigation, starts and requested sizes, and show() resizes the window until
 * the panel is content with it. Tests then tap, type, drag or activate elements as a screen reader
 * would. Layout tests compare node frames with the height available, and the snapshot tests
 * picture the same panel in light and dark. The controller must exist before a view is built,
 * which show() sees to when the test has not launched one.
 */
#include "TimerFixture.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AccessibilityAnnouncements.h"
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/MenuNodes.h"
#include "platform/ui/nodes/TextFieldNode.h"
#include "support/ProcessSettings.h"
#include "support/SnapshotSupport.h"
#include "support/TestPaths.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/CircularDurationScale.h"
#include "ui/timer/TimerStartView.h"
#include "ui/timer/TimerSurfaceLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orvane::timer_start_view_test {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;
using platform::display::Modifier;
using Destination = DashboardNavigationState::Destination;

struct StartPanel : testing::TimerFixture {
    // Declared before the member below, which is constructed from it and so must also be destroyed
    // first.
    platform::UserDefaults themeDefaults;
    testing::ScopedStandardDefaults standard{themeDefaults};
    TimerSurfaceLimits limits;
    std::vector<Destination> navigated;
    // Counts the view's calls to its start callback, which is not the same as sessions started: a
    // focus started on the controller directly leaves it at 0.
    int started = 0;
    std::unique_ptr<ViewDriver> driver;

    StartPanel() {
        // The driver's appearance decides (the stored theme follows the desktop).
        themeDefaults.set("appearance.theme", "system");
    }
    // The view's callbacks write to members of this fixture. Without the explicit reset, members
    // declared after the driver, such as the requested size, would be destroyed before it.
    ~StartPanel() override { driver.reset(); }

    // What the panel last asked its window for.
    std::optional<Size> asked;

    // Builds a fresh view over the same controller and limits, so tests can also ask it for menu
    // entries or its height state without going through the driver. The callbacks capture this
    // fixture, so a view must not outlive it.
    TimerStartView view() {
        return TimerStartView{c(), limits, [this](Destination d) { navigated.push_back(d); }, [] {}, [] {}, [this] { ++started; },
                              [this](Size size) { asked = size; }};
    }
    // The panel in a window of the size it asks for, as Quick Focus's and the popover's are.
    ViewDriver& show(double availableHeight = 900) {
        // A test that launched by itself, to prepare presets or settings, keeps its controller.
        if (!controller) launch();
        limits.availableSize.set({440, availableHeight});
        // The first guess is the largest panel allowed, which depends on whether the task row is
        // present.
        auto size = limits.maximumPanelSize(c().taskSync().isUsable());
        // The old driver goes before the request is cleared, so nothing it asked for can be taken
        // for a request of the new panel.
        driver.reset();
        asked.reset();
        driver = std::make_unique<ViewDriver>(View(view()), Size{size.width, size.height}, Environment{}.withRunLoop(engine.loop));
        // Its first layout measures what it shows; it asks again once that is known.
        driver->update();
        // Each turn grants the requested size and lays out again, which may bring a new request.
        // The loop ends when the request equals the window, and after four turns at the latest, so
        // a panel that keeps changing its request cannot hang the test.
        for (int turns = 0; turns < 4 && asked && *asked != driver->root().frame().size(); ++turns) {
            driver->setSize(*asked);
            driver->update();
        }
        return *driver;
    }
    // Dereferences the driver, so show() must have run first.
    ViewDriver& d() { return *driver; }

    // The order matters: tasks are stored before the launch that finds them, and their lists are
    // loaded into the controller that launch creates.
    void connectTasks() {
        storeLinkedTasks();
        launch();
        loadTaskLists();
    }
    // Presets beyond the built-in ones, named "Extra 1", "Extra 2"…
    void addPresets(int count) {
        // The number serves as name, round count and order: "Extra 2" has two rounds and sort
        // order 102. An assertion that fails here leaves only this helper, not the calling test.
        for (int i = 1; i <= count; ++i) {
            TimerPreset preset{.focusMinutes = 25, .breakMinutes = 5, .projectID = work};
            preset.id = UUID::random();
            preset.name = "Extra " + std::to_string(i);
            preset.roundCount = i;
            preset.sortOrder = 100 + i;
            ASSERT_TRUE(c().createTimerPreset(preset));
        }
    }
    void removePresets() {
        // A copy, because deleting changes the controller's list while the loop runs.
        const auto presets = c().timerPresets().get();
        for (const auto& preset : presets) c().deleteTimerPreset(preset.id);
    }
    // The titles of the routine segments, in order (a segment reads its title, then its detail).
    std::vector<std::string> segments() {
        std::vector<std::string> titles;
        auto group = d().accessibilityElement("Routine");
        for (const auto& e : group.children) {
            // Children of the group that cannot be pressed are no segments.
            if (!e.has(AccessibilityTrait::button)) continue;
            std::string title = e.label == "Custom once" ? "Custom" : e.label;
            // A label such as "Extra 1 25 · 5" is reduced to "Extra 1" by rebuilding the text from
            // each preset. A label that matches none is kept whole, so it shows up in the failed
            // comparison.
            for (const auto& preset : c().timerPresets().get())
                if (e.label == preset.name + " " + std::to_string(preset.focusMinutes) + " · " + std::to_string(preset.breakMinutes)) title = preset.name;
            titles.push_back(title);
        }
        return titles;
    }
    bool hasLabel(const std::string& label) { return static_cast<bool>(d().label(label)); }
    // Dividers have no label, so they are recognised by shape: 1 point high within 0.01 and wider
    // than 300 points.
    double dividerCount() {
        double n = 0;
        for (auto& shape : d().findAll([](const Node& n) { return n.kind() == NodeKind::shape; }))
            if (std::abs(shape.frame().height - 1) < 0.01 && shape.frame().width > 300) ++n;
        return n;
    }
    // The row's label contains the project's current name, so the name is read first and the full
    // label put together from it.
    Inspected projectRow() { return d().label("Project: " + rowValue("Project: ")); }
    std::string rowValue(const std::string& prefix) {
        // Takes the first node whose label starts with the prefix and returns the rest: "Project:
        // Study" gives "Study". Without a match the result is the empty string.
        for (auto& n : d().findAll([&](const Node& n) { return n.accessibility.label && n.accessibility.label->rfind(prefix, 0) == 0; }))
            return n.accessibility().label->substr(prefix.size());
        return "";
    }
    // The dial's square in window points.
    Point onDial(int minutes) {
        // The centre lies 84 points in from the left and top of the dial's frame and the handle's
        // circle has a radius of 77. The scale gives degrees, which cos and sin need as radians.
        Rect dial = d().label("Focus duration").frame();
        double t = CircularDurationScale::angle(minutes) * M_PI / 180;
        return {dial.x + 84 + 77 * std::cos(t), dial.y + 84 + 77 * std::sin(t)};
    }
};

TEST_F(StartPanel, TheHeightBudgetTightensTheLayoutBelowTheFullPanel) {
    launch();
    // 555 is one point short of the full panel's 556, so the two halves of this test stand on
    // either side of the limit. The project row shows the effect: 38 points high when tight, 44
    // when not.
    limits.availableSize.set({440, 555});
    EXPECT_TRUE(view().isHeightConstrained());
    show(555);
    EXPECT_DOUBLE_EQ(projectRow().frame().height, 38);
    limits.availableSize.set({440, 556});
    EXPECT_FALSE(view().isHeightConstrained());
    show(556);
    EXPECT_DOUBLE_EQ(projectRow().frame().height, 44);
    EXPECT_DOUBLE_EQ(d().root().frame().height, 556);
    EXPECT_DOUBLE_EQ(d().root().frame().width, 380);
}

TEST_F(StartPanel, WithTasksTheFullPanelIs600High) {
    connectTasks();
    ASSERT_TRUE(c().taskSync().isUsable());
    // With tasks the limit moves up by 44 points, from 556 to 600.
    limits.availableSize.set({440, 599});
    EXPECT_TRUE(view().isHeightConstrained());
    limits.availableSize.set({440, 600});
    EXPECT_FALSE(view().isHeightConstrained());
    // 900 points are on offer, yet the panel keeps to 600: spare height is not filled.
    show(900);
    EXPECT_DOUBLE_EQ(d().root().frame().height, 600);
    // One divider more than the two of a panel without tasks.
    EXPECT_EQ(dividerCount(), 3);
    EXPECT_TRUE(d().identifier("timer.task"));
}

TEST_F(StartPanel, TheStartButtonFitsTheSmallestPanels) {
    // A 1024 × 600 screen leaves the Quick Focus panel 536 points.
    for (bool tasks : {false, true}) {
        // The second pass adds the task row, which makes the same height harder to keep.
        if (tasks) connectTasks();
        auto& panel = show(536);
        Rect start = panel.identifier("timer.start").frame();
        // With the task row the content outgrows the frame by a few points, taken from the paddings.
        EXPECT_GE(panel.text("ORVANE").frame().y, 0);
        // At least 8 points stay free below the button, so its lower edge may reach 528 at most.
        EXPECT_LE(start.y + start.height, 536 - 8) << tasks;
        EXPECT_GE(start.height, 48);
    }
}

// A step down never lengthens the focus: from 5 or under it goes to the shortest, 1. Each press
// tells a screen reader the minutes it made, which show beside the buttons, not on them.
TEST_F(StartPanel, TheStepperMovesOnTheFiveMinuteGrid) {
    show();
    std::vector<std::string> said;
    auto told = accessibilityAnnouncements().connect([&](const std::string& text) { said.push_back(text); });
    struct Case { std::int64_t from; const char* button; std::int64_t to; };
    // Away from the ends of the range, the step starts from the nearest multiple of five: 23
    // counts as 25 and goes to 30 or 20, 22 counts as 20 and goes to 25 or 15. At 180 a step up
    // changes nothing.
    const Case cases[] = {
        {23, "5 minutes more", 30}, {23, "5 minutes less", 20}, {22, "5 minutes more", 25}, {22, "5 minutes less", 15},
        {180, "5 minutes more", 180}, {5, "5 minutes less", 5}, {3, "5 minutes more", 5}, {3, "5 minutes less", 5},
    };
    for (auto c : cases) {
        config().setFocusMinutes(c.from);
        // Setting the starting minutes may be announced as well, so the record is emptied to hold
        // the press alone.
        said.clear();
        d().tap(d().label(c.button));
        EXPECT_EQ(config().focusMinutes(), c.to) << c.from << " " << c.button;
        // Exactly one announcement is expected, even where the press left the minutes as they
        // were, as at 180.
        EXPECT_EQ(said, std::vector<std::string>{platform::text::counted(c.to, "minute", "minutes")}) << c.from << " " << c.button;
    }
}

// One stop for each control, as a screen reader and the keyboard meet them: the tree once, the
// duration once (the dial), the routines as one choice; the start button's keys are its shortcut,
// not part of its name; and the panel opens on the duration.
TEST_F(StartPanel, EachControlIsOneStopAndTheStartKeysAreAShortcutNotAName) {
    show().update();
    std::vector<std::string> stops;
    // Collects the names in the order the keyboard visits them; the counts below are taken from
    // this list.
    for (Node* n : d().graph().focusOrder()) stops.push_back(accessibleName(*n));
    auto count = [&](auto match) { return std::count_if(stops.begin(), stops.end(), match); };
    EXPECT_EQ(count([](const std::string& s) { return s.rfind("Choose tree, currently", 0) == 0; }), 1);
    EXPECT_EQ(count([](const std::string& s) { return s == "Focus duration"; }), 1);
    EXPECT_EQ(count([](const std::string& s) { return s == "Focus duration in minutes"; }), 0);
    // The typed minutes are no stop of their own, yet a field a screen reader finds and edits.
    EXPECT_TRUE(dynamic_cast<const TextFieldNode*>(d().accessibilityElement("Focus duration in minutes").content));
    EXPECT_EQ(count([&](const std::string& s) { return s.find("Ctrl+Enter") != std::string::npos; }), 0);
    std::size_t routines = 0;
    // Adds up how often each routine's label occurs among the stops. A sum of 1 means that the
    // group as a whole is one stop, whichever routine holds it.
    for (const auto& e : d().accessibilityElement("Routine").children) routines += std::count(stops.begin(), stops.end(), e.label);
    EXPECT_EQ(routines, 1u);
    auto start = d().accessibilityElement("timer.start");
    EXPECT_EQ(start.label, "Start 25 min focus");
    EXPECT_EQ(start.keyShortcut, "Ctrl+Enter");
    EXPECT_TRUE(d().text("Ctrl+Enter"));  // still shown on the button

    // The panel does not take focus until asked, and the update lets the tree settle before the
    // focused node is read.
    d().graph().takeInitialFocus();
    d().update();
    ASSERT_TRUE(d().graph().focusedNode());
    EXPECT_EQ(accessibleName(*d().graph().focusedNode()), "Focus duration");
}

TEST_F(StartPanel, TypedMinutesAreCommittedOnReturn) {
    show();
    d().tap(d().label("Focus duration in minutes"));
    // Ctrl+A selects the present minutes, so the typed digit replaces them and is not added to
    // them.
    d().key('a', Modifier::control);
    d().type("3");
    d().key(keys::returnKey);
    EXPECT_EQ(config().focusMinutes(), 3);
    EXPECT_TRUE(d().text("Start 3 min focus"));
    // From 3 the step goes to 5, the next point of the five minute grid, and not to 8.
    d().tap(d().label("5 minutes more"));
    EXPECT_EQ(config().focusMinutes(), 5);
}

// Start pressed right after typing, without Return, starts the minutes typed.
TEST_F(StartPanel, StartRunsTheMinutesJustTyped) {
    // Three routes to the same action: the shortcut, the pointer and accessibility activation.
    // None of them presses plain Return, so the start itself has to commit the text still being
    // edited.
    const std::pair<const char*, std::function<void(ViewDriver&)>> starts[] = {
        {"Ctrl+Enter", [](ViewDriver& d) { d.key(keys::returnKey, Modifier::control); }},
        {"a click", [](ViewDriver& d) { d.tap(d.identifier("timer.start")); }},
        {"a screen reader", [](ViewDriver& d) { d.accessibilityActivate(d.accessibilityElement("timer.start")); }},
    };
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        // A fresh panel for each route, so no edit is left over from the one before.
        show();
        d().tap(d().label("Focus duration in minutes"));
        d().key('a', Modifier::control);
        d().type("40");
        start(d());
        ASSERT_TRUE(c().activeSession().get());
        EXPECT_EQ(c().activeSession().get()->plannedDurationSeconds, 40 * 60);
        // A second start is refused while a session runs, so the next route needs the timer idle
        // again.
        c().cancelSession();
    }
}

TEST_F(StartPanel, TheDialPreviewsInTheFigureWhileTheStepperKeepsTheCommittedMinutes) {
    launch();
    config().setFocusMinutes(25);
    show();
    // Pressing at the committed 25 and dragging to 40 changes the figure and the start button's
    // text, but the configuration keeps 25 until the release.
    d().pressPointer(onDial(25));
    d().movePointer(onDial(40));
    EXPECT_TRUE(d().text("Start 40 min focus"));
    EXPECT_TRUE(d().text("40"));
    EXPECT_EQ(config().focusMinutes(), 25);
    // The stepper counts from the committed 25 and gives 30; counting from the preview would give
    // 45. Activation through accessibility leaves the pointer held down on the dial.
    d().accessibilityActivate(d().accessibilityElement("5 minutes more"));
    EXPECT_EQ(config().focusMinutes(), 30);
    // The release commits the dial's own 40 over the 30 set in between.
    d().releasePointer(onDial(40));
    EXPECT_EQ(config().focusMinutes(), 40);
    EXPECT_TRUE(d().text("Start 40 min focus"));
}

TEST_F(StartPanel, TheSummaryNamesTheRoundsOfTheSelectedPreset) {
    show();
    EXPECT_TRUE(d().text("One session, then a break when you are ready."));
    addPresets(2);
    config().selectTimerPreset(c().timerPresets().get().back().id);  // two rounds
    EXPECT_TRUE(d().text("2 rounds, 5 min breaks. Each next focus waits for you."));
    // The next to last preset is "Extra 1", whose single round checks the singular wording.
    config().selectTimerPreset(c().timerPresets().get()[c().timerPresets().get().size() - 2].id);
    EXPECT_TRUE(d().text("1 round, 5 min breaks. Each next focus waits for you."));
}

TEST_F(StartPanel, MessagesTakeTheStatusLinePersistenceFirst) {
    show();
    config().selectTimerPreset(classic().id);
    // With a preset selected the start depends on a save. Once that fails, the host must not be
    // told of a start.
    writesFail = true;
    d().tap(d().identifier("timer.start"));
    EXPECT_EQ(started, 0);
    ASSERT_TRUE(c().timerPresetErrorMessage().get());
    // Copied, because the message is still needed for comparison after the controller's messages
    // change.
    const std::string presetMessage = *c().timerPresetErrorMessage().get();
    // With the persistence message out of the way the preset's message gets the line; setting one
    // again must push it out.
    c().setPersistenceErrorMessage(std::nullopt);
    EXPECT_TRUE(d().label(presetMessage));
    c().setPersistenceErrorMessage("ORVANE could not save app preferences.");
    EXPECT_TRUE(d().label("ORVANE could not save app preferences."));
    EXPECT_FALSE(d().label(presetMessage));
    // The message is also given as help text, besides being the label.
    EXPECT_FALSE(d().findAll([](const Node& n) { return n.help == std::optional<std::string>("ORVANE could not save app preferences."); }).empty());
}

TEST_F(StartPanel, StartRunsAFocusAndTellsTheHostOnlyWhenOneRuns) {
    show();
    // Started on the controller, past the view, so the start callback is not called and the count
    // stays 0. Finishing the session leaves a break pending, which disables the button.
    c().startFocus();
    finishActiveSession();
    ASSERT_TRUE(c().pendingBreakKind().get());
    EXPECT_FALSE(d().identifier("timer.start").isEnabled());
    // The shortcut must respect the disabled button as a click would: no session and no call to
    // the host.
    d().key(keys::returnKey, Modifier::control);
    EXPECT_FALSE(c().activeSession().get());
    EXPECT_EQ(started, 0);
    // Skipping the break makes the timer idle, and the same shortcut now starts a focus and tells
    // the host once.
    c().skipBreak();
    EXPECT_TRUE(d().identifier("timer.start").isEnabled());
    d().key(keys::returnKey, Modifier::control);
    EXPECT_TRUE(c().activeSession().get());
    EXPECT_EQ(started, 1);
}

TEST_F(StartPanel, PresetSegmentsKeepTheSelectedPresetInView) {
    launch();
    // The built-in presets are removed so that the names and the number of segments depend on this
    // test alone.
    removePresets();
    show();
    EXPECT_EQ(segments(), std::vector<std::string>{"Custom"});
    EXPECT_TRUE(d().accessibilityElement("Routine").children.at(0).label == "Custom once");
    EXPECT_FALSE(hasLabel("All routines: Custom Focus"));

    addPresets(3);
    // Custom and three presets fit side by side, so there is still no button for the full list.
    EXPECT_EQ(segments(), (std::vector<std::string>{"Custom", "Extra 1", "Extra 2", "Extra 3"}));
    EXPECT_FALSE(hasLabel("All routines: Custom Focus"));

    addPresets(0);
    for (const char* name : {"Extra 4", "Extra 5"}) {
        TimerPreset more{.id = UUID::random(), .name = name, .focusMinutes = 50, .breakMinutes = 10, .projectID = work};
        // Index 6 is the digit after "Extra ", so the two presets get 104 and 105 and follow the
        // earlier three.
        more.sortOrder = name[6] == '4' ? 104 : 105;
        ASSERT_TRUE(c().createTimerPreset(more));
    }
    const auto presets = c().timerPresets().get();
    ASSERT_EQ(presets.size(), 5u);
    // The fifth preset lies beyond the three places, so it takes the last one from "Extra 3", and
    // the full list becomes reachable through its own button.
    config().selectTimerPreset(presets[4].id);
    EXPECT_EQ(segments(), (std::vector<std::string>{"Custom", "Extra 1", "Extra 2", presets[4].name}));
    EXPECT_TRUE(hasLabel("All routines: " + presets[4].name));
    auto entries = view().presetMenuEntries();
    // Seven entries: Custom Focus, the five presets and Manage Presets. The selected preset at
    // index 4 therefore stands at entry 5.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries.front().title, "Custom Focus");
    EXPECT_EQ(entries.back().title, "Manage Presets…");
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].selected, i == 5) << entries[i].title;
    entries.back().action();
    EXPECT_EQ(navigated, std::vector<Destination>{Destination::timerSettings});

    // This one is among the first three, so the segments go back to their plain order.
    config().selectTimerPreset(presets[1].id);
    EXPECT_EQ(segments(), (std::vector<std::string>{"Custom", "Extra 1", "Extra 2", "Extra 3"}));
    d().tap(d().label("Custom"));
    EXPECT_FALSE(c().selectedTimerPresetID().get());
}

TEST_F(StartPanel, TheWorldElementMenuOffersWorldsOnlyWhenThereIsAChoice) {
    // Copied, so that the worlds added below do not reach the shared registry.
    WorldRegistry one = WorldRegistry::shared();
    int available = 0;
    for (auto& world : one.definitions) available += world.availability == WorldAvailability::available;
    // Set before launch(), so the controller comes up with this registry; the larger one further
    // down needs a relaunch for the same reason.
    registry = &one;
    launch();
    // Builds a new view at each call, so the titles reflect the controller as it is then.
    auto titles = [this] {
        std::vector<std::string> list;
        for (const auto& e : view().worldElementMenuEntries()) list.push_back(e.title);
        return list;
    };
    std::vector<std::string> trees{"Tree"};
    for (const auto& s : ForestTheme::active().treeSpecies) trees.push_back(s.name);
    // The check holds only if the registry itself offers fewer than two available worlds; with
    // more, the world section is expected to appear.
    if (available < 2) {
        EXPECT_EQ(titles(), trees);
    }

    WorldRegistry two = one;
    two.definitions.push_back({.id = "meadow", .displayName = "Meadow", .availability = WorldAvailability::available});
    two.definitions.push_back({.id = "dunes", .displayName = "Dunes", .availability = WorldAvailability::comingSoon});
    registry = &two;
    relaunch();
    auto list = titles();
    // After the trees come a blank separator at index trees.size(), the "World" heading at + 1 and
    // the first world at + 2. The size is asserted because the lines below read these indexes.
    ASSERT_GT(list.size(), trees.size() + 2);
    EXPECT_EQ(list[trees.size()], "");
    EXPECT_EQ(list[trees.size() + 1], "World");
    EXPECT_EQ(list.back(), "Meadow");
    // A world that is still to come is left out, so Meadow, though followed by Dunes in the
    // registry, is the last entry.
    EXPECT_EQ(std::count(list.begin(), list.end(), "Dunes"), 0);
    auto entries = view().worldElementMenuEntries();
    EXPECT_TRUE(entries[trees.size() + 2].selected);  // the active world
    entries.back().action();
    EXPECT_EQ(config().worldID(), "meadow");
    EXPECT_EQ(view().worldName(), "Meadow");
}

TEST_F(StartPanel, UnknownProjectsAndWorldsAreNamedAsUnavailable) {
    show();
    config().selectTimerPreset(classic().id);
    // Set on the controller directly, with a project id and a world id that match nothing. The
    // preset id is the selected one, so the draft applies.
    c().setTimerPresetLaunchDraft(TimerPresetLaunchDraft{.presetID = classic().id, .projectID = UUID::random(), .worldID = "atlantis"});
    EXPECT_EQ(rowValue("Project: "), "Unavailable project");
    auto title = d().text("Unavailable project");
    EXPECT_EQ(*title.fill(), OrvanePalette::textTertiary().resolve(ColorScheme::light));
    // The row's first shape is the project's dot, which falls back to a fixed colour when there is
    // no project to take one from.
    auto dot = projectRow().find([](const Node& n) { return n.kind() == NodeKind::shape; });
    EXPECT_EQ(Color(*dot.fill()).hexString(), "#DD7777");
    EXPECT_EQ(view().worldName(), "Unavailable world");
    // The tree is still known and keeps its name; only the world's part is replaced.
    EXPECT_EQ(rowValue("World element: "), TreeSpecies::resolve(config().treeSpeciesID()).name + " in Unavailable world");
}

TEST_F(StartPanel, TheIntentionKeepsWhatIsTypedAndReturnOnlyEndsEditing) {
    show();
    config().selectTimerPreset(classic().id);
    // Looked up anew at each use, because typing may rebuild the nodes.
    auto field = [this] { return d().label("Focus intention, optional"); };
    auto shown = [this] { return d().accessibilityElement("Focus intention, optional").value; };
    d().tap(field());
    d().type("a b");
    EXPECT_EQ(config().focusIntention(), "a b");
    EXPECT_EQ(shown(), "a b");
    // The field must keep the trailing space although the draft drops it. If the trimmed text were
    // written back, a space typed between two words would vanish at once.
    d().type(" ");
    EXPECT_EQ(config().focusIntention(), "a b");  // the draft keeps it trimmed
    d().key(keys::returnKey);
    EXPECT_FALSE(c().activeSession().get());
    EXPECT_EQ(shown(), "a b");
    d().tap(field());
    // Return alone ended the edit without a session; together with Control it starts one, even
    // from inside the field.
    d().key(keys::returnKey, Modifier::control);
    EXPECT_TRUE(c().activeSession().get());
    EXPECT_EQ(started, 1);
}

TEST_F(StartPanel, TheTaskPickerReplacesThePanelUntilAPickOrAClose) {
    show();
    EXPECT_FALSE(d().identifier("timer.task"));
    EXPECT_EQ(dividerCount(), 2);

    // Launches again with tasks stored, so the panel has to be shown anew to gain the task row.
    connectTasks();
    show();
    d().tap(d().label("Choose focus task"));
    ASSERT_TRUE(d().label("Back to timer"));
    // The picker takes the panel's place, so the start button cannot be found until the picker
    // closes.
    EXPECT_FALSE(d().identifier("timer.start"));
    d().tap(d().label("Back to timer"));
    EXPECT_TRUE(d().identifier("timer.start"));
    EXPECT_FALSE(c().taskSync().selectedTask());

    d().tap(d().label("Choose focus task"));
    // A pick closes the picker by itself and selects the task, whereas going back left none
    // selected.
    d().tap(d().text("Draft intro"));
    EXPECT_TRUE(d().identifier("timer.start"));
    ASSERT_TRUE(c().taskSync().selectedTask());
    EXPECT_EQ(c().taskSync().selectedTask()->taskID, "draft");
}

// ---- Snapshots

struct Snap : StartPanel {
    // Pictures the state the test has set up twice, changing the colour scheme alone, under names
    // such as "start-panel-plain-dark".
    void both(const std::string& name) {
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            d().setColorScheme(scheme);
            snapshot(d(), "start-panel-" + name + (scheme == ColorScheme::dark ? "-dark" : "-light"));
        }
    }
};

// A failed save's message names its cause and what was not done, which takes more than the
// column beside the dial: it shows whole, across the panel, and the panel grows to hold it with
// every control, none hidden or cut (the intention, the tree). On a screen too small for that the
// panel takes the screen's height, what lies above the Start button scrolls, and the button stays
// in view.
TEST_F(StartPanel, AMessageShowsWholeAndTheGrownPanelHidesNoControl) {
    launch();
    const std::string messages[] = {
        "ORVANE could not save the current session. The disk that holds your local data is full. No focus session was started.",
        "ORVANE could not save the current session. ORVANE has no permission to write /home/ada-lovelace/.local/share/Kestrune/"
        "Kestrune.store. Once that is mended, quit and reopen ORVANE to save again. No focus session was started.",
    };
    for (bool tasks : {false, true}) {
        if (tasks) connectTasks();
        for (double available : {900.0, 480.0}) {
            for (const auto& message : messages) {
                SCOPED_TRACE(::testing::Message() << (tasks ? "tasks, " : "") << available << ": " << message);
                // Set before the panel is shown, so its first layout already measures the message.
                c().setPersistenceErrorMessage(message);
                show(available);
                const Rect panel = d().root().frame();
                auto text = d().text(message);
                ASSERT_TRUE(text);
                EXPECT_FALSE(text.isTruncated());
                const Rect start = d().identifier("timer.start").frame();
                EXPECT_LE(start.y + start.height, panel.y + panel.height);
                // 556 is the full panel without tasks. At 480 the panel fills the screen exactly,
                // and the message must end above the start button.
                if (available < 556) {
                    EXPECT_DOUBLE_EQ(panel.height, available);
                    EXPECT_LE(text.frame().y + text.frame().height, start.y) << "behind the start button";
                } else {
                    // Past the usual height for the same content, 600 with the task row and 556
                    // without.
                    EXPECT_GT(panel.height, tasks ? 600 : 556) << "the panel did not grow";
                    // Every element a screen reader finds lies inside the panel, whole, and above the
                    // Start button: none under it or cut off by the edge of a scrolling part.
                    std::function<void(const std::vector<AccessibilityElement>&)> inside = [&](const auto& elements) {
                        for (const auto& e : elements) {
                            // Elements without an area are passed over together with their
                            // children, so a control squeezed to nothing would escape this walk;
                            // the check on named controls afterwards catches that for the three it
                            // lists.
                            if (e.frame.width <= 0 || e.frame.height <= 0) continue;
                            // The start button may reach down to the panel's edge, while
                            // everything else has to end where the button begins. Half a point is
                            // allowed for rounding.
                            const double bottom = e.identifier == "timer.start" ? panel.y + panel.height : start.y;
                            const bool within = e.frame.x >= panel.x - 0.5 && e.frame.y >= panel.y - 0.5 &&
                                                e.frame.x + e.frame.width <= panel.x + panel.width + 0.5 &&
                                                e.frame.y + e.frame.height <= bottom + 0.5;
                            EXPECT_TRUE(within) << e.label << " lies outside the panel or under the Start button";
                            inside(e.children);
                        }
                    };
                    inside(d().accessibilityElements());
                    for (const char* control : {"Focus intention, optional", "Custom once", "timer.start"})
                        EXPECT_TRUE(d().accessibilityElement(control).frame.height > 0) << control;
                }
                // The name carries the height and the message's length, which keeps the pictures
                // of the two messages apart.
                d().writePNG(orvane::test::pictureFolder("start-panel-messages") /
                             ((tasks ? "tasks-" : "") + std::string("message-") + std::to_string(static_cast<int>(available)) + "-" +
                              std::to_string(message.size()) + ".png"));
            }
        }
    }
}

TEST_F(Snap, PlainFocus) {
    show();
    both("plain");
}

TEST_F(Snap, ConstrainedHeight) {
    // One point below the 556 the full panel needs, so the tightened layout is the one pictured.
    show(555);
    both("constrained");
}

TEST_F(Snap, TreePickerOpen) {
    show();
    // The label goes on with the current tree's name, so the node is found by the start of its
    // label.
    d().tap(d().findAll([](const Node& n) { return n.accessibility.label && n.accessibility.label->rfind("Choose tree, currently", 0) == 0; })[0]);
    both("tree-picker");
}

TEST_F(Snap, PresetWithAllRoutinesMenu) {
    launch();
    // Together with the built-in presets these exceed the places for segments, so the button that
    // opens the full list is there to tap.
    addPresets(3);
    config().selectTimerPreset(c().timerPresets().get().back().id);
    show();
    d().tap(d().label("All routines: " + c().timerPresets().get().back().name));
    both("preset-menu");
}

TEST_F(Snap, TaskRow) {
    connectTasks();
    show();
    both("task-row");
}

TEST_F(Snap, ErrorInTheStatusLine) {
    launch();
    // Set before show(), so the window is already sized for the message when the pictures are
    // taken.
    c().setPersistenceErrorMessage("ORVANE could not save app preferences. The disk that holds your local data is full. No focus session was started.");
    show();
    both("error");
}

TEST_F(Snap, FirstTreeHeader) {
    launch();
    // The introductory focus is run to its end and its break skipped, so the panel is idle again
    // and pictured as it looks after that first focus.
    c().startIntroductoryFocus();
    finishActiveSession();
    c().skipBreak();
    show();
    both("first-tree");
}

} // namespace
} // namespace orvane::timer_start_view_test

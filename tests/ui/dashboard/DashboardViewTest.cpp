// The dashboard root: where its operations and the requests of other surfaces move it, which page
// the Today entry shows for the timer's situation, the unsaved-edits guard and the two
// confirmations of the window.

#include "DashboardFixture.h"

#include "platform/display/InputEvent.h"
#include "session/FloatingTimerPresentation.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace platform::ui;
using Navigation = DashboardView::Navigation;
using Destination = DashboardNavigationState::Destination;
using Case = FloatingTimerPresentation::Mode::Case;

// Checks where the dashboard root goes and what it asks first, at two levels. The
// DashboardNavigation tests apply operations to plain Navigation values and compare whole values,
// so a field moved by mistake fails as surely as one left behind. The Dashboard tests prepare the
// fixture, launch, usually open a window, then click, post requests or drive the session and read
// which page shows. Where no window is wanted, a Navigation is wrapped in a State with an empty
// invalidator, so the view's handlers can be called directly and their result read back.
State<Navigation> stateOf(Navigation navigation) {
    return State<Navigation>(std::make_shared<StateBox<Navigation>>(std::move(navigation), std::weak_ptr<const Invalidator>()));
}

// Somewhere away from every default, so each operation shows what it changes and what it keeps.
Navigation elsewhere() {
    Navigation n;
    n.selection = DashboardSection::progress;
    n.worldSection = DashboardWorldSection::live;
    n.settingsSection = DashboardSettingsSection::look;
    n.browsedWorldID = "tannewyk";
    // Both ids are drawn anew on each call, so two results of this function differ here. A test
    // that compares two of them has to copy one or carry the ids across.
    n.selectedArchiveObjectID = UUID::random();
    n.requestedHistorySessionID = UUID::random();
    return n;
}

TEST(DashboardNavigation, OperationsChangeOnlyTheirFields) {
    // The rows below capture these by reference, so the operation and its expected result speak of
    // the same ids.
    const UUID object = UUID::random(), session = UUID::random();
    struct Case {
        const char* name;
        std::function<void(Navigation&)> operation;
        std::function<void(Navigation&)> expected;
    };
    // Each row sets an operation beside the plain assignments it should amount to. The
    // openLiveWorld row moves to the archive first: elsewhere() already stands on the live world,
    // so without that step an operation that forgot worldSection would still pass.
    const Case cases[] = {
        {"openSettings", [](Navigation& n) { n.openSettings(DashboardSettingsSection::sound); },
         [](Navigation& n) { n.selection = DashboardSection::settings, n.settingsSection = DashboardSettingsSection::sound; }},
        {"showReward", [&](Navigation& n) { n.showReward(object); },
         [&](Navigation& n) {
             n.selectedArchiveObjectID = object, n.worldSection = DashboardWorldSection::archive, n.selection = DashboardSection::world;
         }},
        {"showSession", [&](Navigation& n) { n.showSession(session); },
         [&](Navigation& n) { n.requestedHistorySessionID = session, n.selection = DashboardSection::history; }},
        {"openHistory", [](Navigation& n) { n.openHistory(); },
         [](Navigation& n) { n.requestedHistorySessionID.reset(), n.selection = DashboardSection::history; }},
        {"openLiveWorld", [](Navigation& n) { n.worldSection = DashboardWorldSection::archive, n.openLiveWorld(); },
         [](Navigation& n) { n.worldSection = DashboardWorldSection::live, n.selection = DashboardSection::world; }},
        {"openChapterOverview", [](Navigation& n) { n.openChapterOverview(); },
         [](Navigation& n) { n.selectedArchiveObjectID.reset(), n.worldSection = DashboardWorldSection::archive; }},
        {"openToday", [](Navigation& n) { n.openToday(); }, [](Navigation& n) { n.selection = DashboardSection::today; }},
    };
    for (const auto& c : cases) {
        // One start is copied twice, which gives both sides the same random ids; any difference
        // left at the end comes from the operation.
        Navigation start = elsewhere(), actual = start, expected = start;
        c.operation(actual);
        c.expected(expected);
        EXPECT_EQ(actual, expected) << c.name;
    }
}

// A request moves only the section and the settings page; Settings opened as such also asks that
// its page's tab take the keyboard (a new project's editor takes it itself).
TEST(DashboardNavigation, RequestsMoveOnlyTheSectionAndTheSettingsPage) {
    struct Row {
        Destination destination;
        DashboardSection section;
        DashboardSettingsSection page;
        bool takesKeyboard;
    };
    // The start is Progress with the look page behind it. Rows that still name look show that the
    // request leaves the settings page alone, and the dashboard row shows one that changes
    // nothing.
    const Row rows[] = {
        {Destination::dashboard, DashboardSection::progress, DashboardSettingsSection::look, false},
        {Destination::today, DashboardSection::today, DashboardSettingsSection::look, false},
        {Destination::settings, DashboardSection::settings, DashboardSettingsSection::look, true},
        {Destination::timerSettings, DashboardSection::settings, DashboardSettingsSection::timer, true},
        {Destination::soundSettings, DashboardSection::settings, DashboardSettingsSection::sound, true},
        {Destination::newProject, DashboardSection::settings, DashboardSettingsSection::projects, false},
    };
    for (const auto& row : rows) {
        Navigation n = elsewhere(), expected = elsewhere();
        // n and expected come from separate calls, so their random ids differ. Carrying them over
        // makes the comparison also prove that apply keeps both selections.
        expected.selectedArchiveObjectID = n.selectedArchiveObjectID;
        expected.requestedHistorySessionID = n.requestedHistorySessionID;
        expected.selection = row.section;
        expected.settingsSection = row.page;
        expected.settingsTakesKeyboard = row.takesKeyboard;
        n.apply(row.destination);
        EXPECT_EQ(n, expected) << static_cast<int>(row.destination);
    }
}

TEST(DashboardNavigation, TheTodayEntryFollowsThePresentationMode) {
    using D = DashboardView::TodayDetail;
    // Running and paused breaks share the page of a running focus, while a break still waiting to
    // start belongs with the completed ones. A new mode needs its own row here, as the table is
    // not checked for completeness.
    const std::pair<Case, D> rows[] = {
        {Case::idle, D::today},
        {Case::focusRunning, D::focusInProgress},  {Case::focusPaused, D::focusInProgress},
        {Case::breakRunning, D::focusInProgress},  {Case::breakPaused, D::focusInProgress},
        {Case::breakReady, D::focusComplete},      {Case::focusCompleted, D::focusComplete},
        {Case::presetFocusReady, D::focusComplete},
    };
    for (auto [mode, detail] : rows) EXPECT_EQ(DashboardView::todayDetail(mode), detail) << static_cast<int>(mode);
}

struct Dashboard : testing::DashboardFixture {
    bool rowSelected(std::string_view title) {
        // A std::function, because the lambda calls itself for the children. Title and selected
        // trait must sit on the same element, so a page heading that merely repeats the title does
        // not count.
        std::function<bool(const std::vector<AccessibilityElement>&)> selected = [&](const std::vector<AccessibilityElement>& elements) {
            for (const auto& e : elements)
                if ((e.label == title && e.has(AccessibilityTrait::selected)) || selected(e.children)) return true;
            return false;
        };
        return selected(window->accessibilityElements());
    }
    bool anyRowSelected() {
        // The titles are written out, so a page added to the sidebar has to be added here, or its
        // selected row would go unnoticed.
        for (const char* t : {"Today", "World", "Progress", "History", "Settings"})
            if (rowSelected(t)) return true;
        return false;
    }
    bool asking() {
        // A dialog raised by the last action is counted only once the window has settled.
        settle();
        return !window->presentations().empty();
    }
    // The dialog's title, message and buttons in order.
    void expectDialog(const std::vector<std::string>& texts) {
        // A failed ASSERT leaves this helper but not the test that called it, so the steps after
        // it still run.
        ASSERT_TRUE(asking());
        // Starting at -1 lets the first text lie at 0. Each later text may be level with the one
        // before but not above it, so buttons side by side pass in either order.
        double y = -1;
        for (const auto& t : texts) {
            auto found = window->text(t);
            ASSERT_TRUE(found) << t;
            EXPECT_GE(found.frame().y, y) << t;
            y = found.frame().y;
        }
    }
};

TEST_F(Dashboard, TheTodayEntryChangesPageByItselfWithTheSession) {
    launch();
    open();
    EXPECT_TRUE(shows("dashboard.today"));
    c().startFocus();
    EXPECT_TRUE(shows("dashboard.focusInProgress"));
    c().togglePause();
    EXPECT_TRUE(shows("dashboard.focusInProgress"));
    // The second toggle takes the pause back, so the session is running again when it is
    // completed.
    c().togglePause();
    completeSession();
    // The break must be pending here: it is what keeps the completion page up, and what skipBreak
    // then clears to bring Today back.
    ASSERT_TRUE(c().pendingBreakKind().get());
    EXPECT_TRUE(shows("dashboard.focusComplete"));
    c().skipBreak();
    EXPECT_TRUE(shows("dashboard.today"));
}

TEST_F(Dashboard, NoSelectionShowsTodayWithNoRowSelected) {
    launch();
    // An empty selection is a state of its own: the page falls back to Today, but the sidebar must
    // not claim that Today was chosen.
    open(std::nullopt);
    EXPECT_TRUE(shows("dashboard.today"));
    EXPECT_FALSE(anyRowSelected());
    click("History");
    EXPECT_TRUE(shows("dashboard.history"));
    EXPECT_TRUE(rowSelected("History"));
}

TEST_F(Dashboard, EveryRequestIsAppliedEvenTheSameOneTwice) {
    launch();
    open(DashboardSection::settings, DashboardSettingsSection::look);
    navigation.post(Destination::settings);
    EXPECT_TRUE(shows("dashboard.settings.look"));   // the last page stays
    navigation.post(Destination::today);
    EXPECT_TRUE(shows("dashboard.today"));
    click("History");
    // The same destination as the request before it. A view that reacted only to a changed value
    // would stay on History here.
    navigation.post(Destination::today);
    EXPECT_TRUE(shows("dashboard.today"));
    navigation.post(Destination::timerSettings);
    EXPECT_TRUE(shows("dashboard.settings.timer"));
}

TEST_F(Dashboard, ARequestPostedBeforeTheWindowIsHonouredWhenItOpens) {
    launch();
    navigation.post(Destination::soundSettings);
    // The window is asked to open on Today while the earlier request is still waiting, and the
    // request wins.
    open(DashboardSection::today);
    EXPECT_TRUE(shows("dashboard.settings.sound"));
}

TEST_F(Dashboard, UnsavedEditsAskBeforeTheSidebarMoves) {
    launch();
    open(DashboardSection::settings, DashboardSettingsSection::projects);
    editProject();
    click("History");
    expectDialog({"Discard unsaved changes?", "Your project changes have not been saved.", "Discard Changes", "Keep Editing"});

    window->key(platform::display::keys::escape);   // the cancel button: Keep Editing
    EXPECT_FALSE(asking());
    EXPECT_TRUE(shows("dashboard.settings.projects"));
    // Keeping on editing leaves the draft as typed and drops the parked move, so the next click on
    // History asks afresh.
    EXPECT_EQ(projects->draft.get()->project.name, "Thesis");
    EXPECT_FALSE(projects->pendingAction);

    click("History");
    click("Discard Changes");
    EXPECT_TRUE(shows("dashboard.history"));
    // Discarding does two things: it puts the draft back to its original and then carries out the
    // parked move.
    EXPECT_EQ(projects->draft.get(), projects->originalDraft.get());
}

TEST_F(Dashboard, ALaterGuardedMoveReplacesTheParkedOne) {
    launch();
    open();
    editProject();
    click("History");
    ASSERT_TRUE(asking());
    // The routines' "Edit presets" asks for the Timer page while the question is up.
    c().requestTimerPresetManagement();
    // The request has to reach the window before the button is clicked. The guard holds a single
    // pending move, so Timer takes the place of History and is where discarding leads.
    settle();
    click("Discard Changes");
    EXPECT_TRUE(shows("dashboard.settings.timer"));
}

TEST_F(Dashboard, EveryPresetManagementRequestOpensTheTimerPage) {
    launch();
    open(DashboardSection::settings, DashboardSettingsSection::look);
    c().requestTimerPresetManagement();
    EXPECT_TRUE(shows("dashboard.settings.timer"));
    // Leaving the Timer page between two identical requests shows that the second is acted on too,
    // not taken for one already answered.
    click("History");
    c().requestTimerPresetManagement();
    EXPECT_TRUE(shows("dashboard.settings.timer"));
}

TEST_F(Dashboard, EnteringSettingsFollowsAMovedProjectFolder) {
    launch();
    FocusProject work = c().projects().get().front();
    work.folderLink = ProjectFolderLink{"bookmark-1", "/home/me/Work"};
    // The bookmark first resolves to the very path saved in the link, so the project starts out
    // consistent and the later change is the only move.
    folders["bookmark-1"] = "/home/me/Work";
    ASSERT_TRUE(c().saveProject({work, false, std::nullopt}));
    open();
    // The folder moves while its bookmark stays the same, which is how the project can still find
    // it.
    folders["bookmark-1"] = "/home/me/Archive/Work";
    click("History");
    // Going to History must not refresh the path. The old value here proves that the new one below
    // comes from entering Settings.
    EXPECT_EQ(c().project(work.id)->folderLink->lastKnownPath, "/home/me/Work");
    click("Settings");
    EXPECT_EQ(c().project(work.id)->folderLink->lastKnownPath, "/home/me/Archive/Work");
}

TEST_F(Dashboard, AppearingKeepsARegisteredBrowsedWorldAndResetsAnUnknownOne) {
    // A copy, so the added world does not leak into the shared registry and other tests. It is put
    // in place before launch.
    WorldRegistry two = WorldRegistry::shared();
    two.definitions.push_back({.id = "lumen", .displayName = "Lumen", .descriptor = "Lanterns.", .systemImage = "leaf"});
    registry = &two;
    launch();
    // Lumen is known only through the registry above and is kept; nowhere is in neither registry
    // and falls back to tannewyk.
    for (auto [browsed, expected] : {std::pair{"lumen", "lumen"}, std::pair{"nowhere", "tannewyk"}}) {
        auto v = view();
        Navigation n = v.initialNavigation();
        n.browsedWorldID = browsed;
        auto state = stateOf(n);
        v.handleAppear(state);
        EXPECT_EQ(state->browsedWorldID, expected) << browsed;
    }
}

TEST_F(Dashboard, ANewProjectOpensOnlyWhileIdleEvenAfterDiscarding) {
    launch();
    auto v = view();
    auto state = stateOf(v.initialNavigation());
    v.startNewProject(state, engine.now());
    ASSERT_TRUE(projects->draft.get());
    EXPECT_TRUE(projects->draft.get()->isNew);
    // A fresh draft equals its original, so opening a new project does not by itself make the
    // guard ask.
    EXPECT_FALSE(projects->hasUnsavedChanges());
    EXPECT_EQ(state->selection, DashboardSection::settings);
    EXPECT_EQ(state->settingsSection, DashboardSettingsSection::projects);

    editProject();
    c().startFocus();
    // A separate state that stands on Progress, so a move to Settings by the parked action would
    // be plain to see.
    auto before = stateOf(elsewhere());
    // The view and the state are captured by value because the action is parked and runs later.
    // The edit makes the guard hold it, and the running focus is there to refuse it once it is let
    // go.
    v.runGuarded([v, before, this] { v.startNewProject(before, engine.now()); });
    EXPECT_TRUE(projects->showDiscard.get());
    projects->discardChanges();
    // The discard ran the parked action, but startNewProject checks for idleness itself at that
    // moment, so the navigation has not moved.
    EXPECT_EQ(before->selection, DashboardSection::progress);
    EXPECT_EQ(projects->draft.get()->project.name, "New Project");   // only put back, no fresh draft
    EXPECT_EQ(projects->draft.get(), projects->originalDraft.get());
}

TEST_F(Dashboard, ResetAsksWithItsOwnWordsAndThenEmptiesTheWorld) {
    launchWith({focus(todayAt(9), 1500)}, {object(todayAt(9, 25))});
    open(DashboardSection::settings, DashboardSettingsSection::privacy);
    click("Reset Progress…");
    expectDialog({"Reset local progress?",
                  "This clears created world elements, session history and stats on this computer. Timer settings stay unchanged.",
                  "Reset Progress", "Cancel"});

    window->key(platform::display::keys::escape);   // the cancel button
    // Cancelling must leave the one session in place; without this check the emptiness below could
    // stem from the first click.
    EXPECT_EQ(c().sessionHistory().get().size(), 1u);
    click("Reset Progress…");
    click("Reset Progress");
    EXPECT_TRUE(c().sessionHistory().get().empty());
    // Sessions and world objects are kept apart, so each is checked for itself.
    EXPECT_TRUE(c().worldState().get().objects.empty());
    EXPECT_EQ(c().statusText().get(), "Progress reset");
}


// A day with more projects than the strip can show starts with its last, least focused ones in
// sight, each time the Progress page or a day comes into view.
TEST_F(Dashboard, TheRecentDaysLegendStartsAtItsEndEachTimeItShows) {
    // The store is filled and saved before launch, so the dashboard finds both days in place when
    // it starts.
    openStore();
    // Today ran from 10:00 UTC; each day has eight projects, most focus first, and then a little
    // unassigned focus.
    std::vector<FocusProject> projects;
    for (int i = 0; i < 8; ++i) {
        FocusProject project;
        project.id = UUID::random();
        project.name = "Project number " + std::to_string(i);
        project.colorHex = "#56A05B";
        store->upsertProject(project);
        projects.push_back(project);
    }
    for (int daysAgo : {0, 1}) {
        // Now is 10:00, so ten hours back is today's midnight; a further 86400 seconds gives
        // yesterday's.
        const Date midnight = engine.now() - 10 * 3600.0 - daysAgo * 86400.0;
        // Starts run hourly from 1:00 to 8:00. Lengths are 50 down to 43 minutes today and 40 down
        // to 33 yesterday, so project 0 comes first on both days and the five unassigned minutes
        // last.
        for (int i = 0; i < 8; ++i)
            store->upsertSession(focus(midnight + (1 + i) * 3600.0, 60.0 * (50 - 10 * daysAgo - i), SessionStatus::completed, projects[i].id));
        store->upsertSession(focus(midnight + 9 * 3600.0, 60.0 * 5, SessionStatus::completed, std::nullopt));
    }
    store->save();
    launch();
    open(DashboardSection::progress);
    // The last entry ends at the strip's trailing edge, uncut; the first lies before its leading one.
    auto expectAtItsEnd = [&](const std::string& day, const std::string& first, const std::string& last) {
        settle();
        const Rect strip = window->label(day).frame();
        const Rect head = window->text(first).frame(), tail = window->text(last).frame();
        // This also proves that the legend is too long for the strip; if it all fitted, the first
        // entry would not lie outside.
        EXPECT_LT(head.x, strip.x);
        EXPECT_LE(tail.maxX(), strip.maxX() + 0.01);
        // Together with the line above, the last entry must end within 2 points of the edge: for a
        // strip ending at 600, after 598 and no later than 600.01. The hundredth allows for
        // rounding.
        EXPECT_GT(tail.maxX(), strip.maxX() - 2);
    };
    const std::string today = "Monday, March 2, 2026", yesterday = "Sunday, March 1, 2026";
    auto todayAtItsEnd = [&] { expectAtItsEnd(today, "Project number 0 50 min", "Unassigned 5 min"); };
    // Somewhere in the chart above a day's axis label (set in 8 points).
    auto column = [&](const std::string& axisLabel) {
        // A short text such as 2 may stand elsewhere in the window, so the font size picks out the
        // axis label. The point lies 40 above its top, inside that day's column.
        for (auto& label : window->texts(axisLabel))
            if (label.font().size == 8) return Point{label.frame().midX(), label.frame().minY() - 40};
        throw std::logic_error("no axis label " + axisLabel);
    };
    {
        SCOPED_TRACE("first shown");
        todayAtItsEnd();
    }
    {
        SCOPED_TRACE("after Today");
        click("Today");
        click("Progress");
        todayAtItsEnd();
    }
    {
        SCOPED_TRACE("another day chosen");
        // Hovering swaps the day while the page stays, so the strip has to go to its end again for
        // new entries rather than keep its old offset.
        window->hover(column("Mar 1"));
        expectAtItsEnd(yesterday, "Project number 0 40 min", "Unassigned 5 min");
    }
    {
        SCOPED_TRACE("today chosen again");
        window->hover(column("2"));
        todayAtItsEnd();
    }
    {
        SCOPED_TRACE("another day chosen, then Today and back");   // a new page shows the latest day
        window->hover(column("Mar 1"));
        click("Today");
        click("Progress");
        todayAtItsEnd();
    }
}

// The focus's progress moves every sixtieth of the session: only what shows it is built again,
// not the dashboard with its page, unless the page is the live world, whose tree grows with it.
TEST_F(Dashboard, AMovingProgressRebuildsOnlyWhatShowsIt) {
    launch();
    c().startFocus();
    auto bodiesForAStep = [&](DashboardSection section) {
        open(section);
        const double progress = c().timerProgress().get();
        // bodiesRun is a running total. It is read after the page has opened, so the work of
        // opening is not charged to the step.
        const auto before = window->graph().bodiesRun();
        engine.loop.sleep(40);
        engine.loop.advance(1);
        settle();
        // Guards the measurement: had the progress stood still, a low count would prove nothing.
        EXPECT_GT(c().timerProgress().get(), progress);
        return window->graph().bodiesRun() - before;
    };
    const auto settings = bodiesForAStep(DashboardSection::settings);
    EXPECT_LE(settings, 6u);
    const auto world = bodiesForAStep(DashboardSection::world);
    // The live world is measured against the Settings page rather than a fixed number, as it has
    // to redraw its growing tree as well.
    EXPECT_GT(world, settings);
}

} // namespace
} // namespace orvane

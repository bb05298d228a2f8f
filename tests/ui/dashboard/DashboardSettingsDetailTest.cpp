// The settings detail: which pages exist and how wide they run, the integrations badge, the
// Projects page's scrolling, the Local data section and the guard on page changes.

#include "DashboardFixture.h"

#include "platform/display/InputEvent.h"
#include "platform/ui/AccessibilityTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using namespace platform::ui;
using S = DashboardSettingsSection;

TEST(DashboardSettingsRules, TheBadgeCountsTheIntegrationsThatAreOn) {
    using Badges = std::map<S, std::string>;
    // With nothing on, the map has no entry at all rather than a "0 on" text, so no badge is
    // drawn.
    EXPECT_EQ(DashboardView::settingsBadges(false, false), Badges{});
    EXPECT_EQ(DashboardView::settingsBadges(true, false), (Badges{{S::integrations, "1 on"}}));
    EXPECT_EQ(DashboardView::settingsBadges(false, true), (Badges{{S::integrations, "1 on"}}));
    EXPECT_EQ(DashboardView::settingsBadges(true, true), (Badges{{S::integrations, "2 on"}}));
}

TEST(DashboardSettingsRules, TheProjectsPageScrollsToWhatOpened) {
    // The flag says whether a draft is open. An opening draft scrolls to the editor and a closing
    // one back to the list, both over 0.2 seconds, the duration the scrolling test further down
    // measures in steps.
    EXPECT_EQ(DashboardView::scrollProjectsOnDraftChange(true), (DashboardView::ProjectScroll{"project-editor", Animation::easeInOut(0.2)}));
    EXPECT_EQ(DashboardView::scrollProjectsOnDraftChange(false), (DashboardView::ProjectScroll{"project-list", Animation::easeInOut(0.2)}));
}

struct SettingsDetail : testing::DashboardFixture {};

TEST_F(SettingsDetail, PagesRunAsWideAsTheyNeed) {
    launch();
    // The Timer page stops at 960 points, the Projects page takes the whole column (up to the
    // column's 40-point margin) and the others stop at 720; none runs past the column.
    for (S section : view().availableSettingsSections()) {
        open(DashboardSection::settings, section);
        // The wide window lets the fixed limits take effect, and the narrower one tests the case
        // where the column itself may be the limit.
        for (double width : {2400.0, 1320.0}) {
            window->setSize({width, 820});
            settle();
            Rect page = window->identifier("dashboard.settings." + std::string(toString(section))).frame();
            // What is left of the window to the right of the page's left edge, less the margin. If
            // that edge were at 500, a window of 1320 would leave 780: Projects and Timer would
            // take 780 and the others 720. A window of 2400 would leave 1860: Projects would take
            // it all, Timer 960 and the others 720.
            const double column = width - 40 - page.x;
            const double expected = section == S::projects ? column : std::min(column, section == S::timer ? 960.0 : 720.0);
            EXPECT_DOUBLE_EQ(page.width, expected) << toString(section) << " in a window " << width << " wide";
        }
    }
}

TEST_F(SettingsDetail, WithoutAnUpdateControllerThereIsNoUpdatesPage) {
    launch();
    auto pages = view().availableSettingsSections();
    // Nine pages are declared, and leaving out Updates makes eight.
    EXPECT_EQ(pages.size(), 8u);
    EXPECT_FALSE(pages.count(S::updates));
    open(DashboardSection::settings);
    EXPECT_FALSE(window->text(std::string(title(S::updates))));
    // Finding another page's title proves that the section list is on screen, so the missing
    // Updates title above is not just the result of an empty window.
    EXPECT_TRUE(window->text(std::string(title(S::privacy))));
}

TEST_F(SettingsDetail, OnlyTheTimerHeaderCarriesTheResetButton) {
    launch();
    open(DashboardSection::settings, S::timer);
    EXPECT_TRUE(window->label("Reset to defaults"));
    for (S other : {S::legal, S::notifications, S::look, S::privacy}) {
        // Goes from page to page through the list, as a user would, so the button must also
        // disappear when the header changes in place. The page is checked first, or a tap that did
        // nothing could be mistaken for a wrong header.
        window->tap(window->text(std::string(title(other))));
        settle();
        EXPECT_TRUE(shows("dashboard.settings." + std::string(toString(other))));
        EXPECT_FALSE(window->label("Reset to defaults")) << toString(other);
    }
}

TEST_F(SettingsDetail, TheBadgeFollowsTheReminderConnection) {
    launch();
    open(DashboardSection::settings);
    EXPECT_FALSE(window->text("1 on"));
    // Edits a copy of the current state and saves it. The badge has to follow from the save alone,
    // as Settings is neither reopened nor redrawn by the test.
    auto state = c().taskSync().state.get();
    state.isConnected = true;
    ASSERT_TRUE(c().taskSync().save(state));
    EXPECT_TRUE(window->text("1 on"));
}

TEST_F(SettingsDetail, OpeningAndClosingAProjectScrollsOverAFifthOfASecond) {
    launch();
    open(DashboardSection::settings, S::projects);
    window->setSize({1320, 720});   // short enough for the editor to lie below the fold, tall enough for the list
    settle();
    // The list's top edge in the window stands in for the scroll position: the further the page
    // scrolls down, the smaller this number gets.
    auto scrolled = [&] { return window->identifier("project-list").frame().y; };
    const double top = scrolled();

    ProjectDraft draft{c().projects().get().front(), false, std::nullopt};
    // Both values receive the same draft, so the editor opens on an existing project with no edits
    // in it.
    projects->originalDraft.set(draft);
    projects->draft.set(draft);
    settle();
    // Halfway through the 0.2 seconds. The strict comparisons below need a position between start
    // and end, so a jump without animation would fail. The next step brings the total to 0.3
    // seconds, past the end.
    window->advance(0.1);
    const double halfway = scrolled();
    window->advance(0.2);
    const double there = scrolled();
    EXPECT_LT(there, halfway);
    EXPECT_LT(halfway, top);

    projects->originalDraft.set(std::nullopt);
    projects->draft.set(std::nullopt);
    settle();
    // Longer than the 0.2 seconds of the animation, so the list must be back exactly where it
    // began and not merely close to it.
    window->advance(0.3);
    EXPECT_DOUBLE_EQ(scrolled(), top);
}

TEST_F(SettingsDetail, ResetProgressWaitsForSomethingToResetAndForNothingToRun) {
    launch();
    open(DashboardSection::settings, S::privacy);
    EXPECT_FALSE(window->label("Reset Progress…").isEnabled()) << "nothing to reset";
    c().startFocus();
    settle();
    EXPECT_FALSE(window->label("Reset Progress…").isEnabled()) << "a session runs";
    // The finished session is what gives the button something to reset. Its break is skipped as
    // well, so that nothing is running any more when the button is checked.
    completeSession();
    c().skipBreak();
    settle();
    EXPECT_TRUE(window->label("Reset Progress…").isEnabled());
}

TEST_F(SettingsDetail, LocalDataSaysWhereThingsLiveAndWhetherOnboardingIsDone) {
    launch();
    open(DashboardSection::settings, S::privacy);
    EXPECT_TRUE(window->text("LOCAL DATA"));
    EXPECT_TRUE(window->text("Projects, sessions and your world live on this computer."));
    EXPECT_TRUE(window->text("Local on this computer"));
    EXPECT_TRUE(window->text("Clears world elements, session history and stats on this computer. Timer settings stay unchanged."));
    EXPECT_TRUE(window->text("Not completed"));
    // The text has to change on the open page. "Not completed" has a small c, so it cannot be
    // mistaken for the "Completed" looked for next.
    c().completeOnboarding();
    EXPECT_TRUE(window->text("Completed"));
}

// Settings opened over another page puts the keyboard on its open page's tab, whether the
// control that had it stays (the sidebar's Today tab) or went with that page (the intention
// field of Today); the arrows along the tabs open each page they reach, and Tab goes on into it.
TEST_F(SettingsDetail, OpeningSettingsPutsTheKeyboardOnItsPagesTabWhoseArrowsOpenEachPage) {
    launch();
    // Settles first, because focus may move only once pending updates have run, and returns an
    // empty name when nothing has focus, so a failure prints a readable difference.
    auto focused = [&] {
        settle();
        Node* n = window->graph().focusedNode();
        return n ? accessibleName(*n) : std::string();
    };
    open(DashboardSection::today);
    for (const char* from : {"Today", "What will you focus on?"}) {
        SCOPED_TRACE(from);
        // Returns to Today at the start of each round, since the first round ends in Settings.
        navigation.post(DashboardNavigationState::Destination::today);
        settle();
        auto order = window->graph().focusOrder();
        auto control = std::find_if(order.begin(), order.end(), [&](Node* n) { return accessibleName(*n) == from; });
        // Must stop the test here: the next line dereferences the iterator, which points past the
        // end if no control has that name.
        ASSERT_NE(control, order.end());
        ASSERT_TRUE(window->graph().focus(**control, FocusReason::keyboard));
        // Makes sure the keyboard really was on the old control, or the later check could pass
        // without any focus having moved.
        ASSERT_EQ(focused(), from);
        navigation.post(DashboardNavigationState::Destination::settings);
        EXPECT_TRUE(shows("dashboard.settings.timer"));
        EXPECT_EQ(focused(), "Timer");
    }
    // The page's tab stays the section list's one stop.
    window->key(platform::display::keys::down);
    EXPECT_EQ(focused(), "Sound");
    EXPECT_TRUE(shows("dashboard.settings.sound"));
    EXPECT_FALSE(shows("dashboard.settings.timer"));
    window->key(platform::display::keys::up);
    EXPECT_EQ(focused(), "Timer");
    EXPECT_TRUE(shows("dashboard.settings.timer"));
    window->key(platform::display::keys::down);
    // After the arrow down, the focus is on the Sound tab. One Tab must leave the whole list and
    // not step to the next tab in it.
    window->tab();
    settle();
    Node* inPage = window->graph().focusedNode();
    ASSERT_TRUE(inPage);
    const Node& sound = window->identifier("dashboard.settings.sound").node();
    bool inside = false;
    // Climbs from the focused node through its parents until it meets the Sound page's node or
    // runs out of parents, so a control at any depth inside the page counts.
    for (const Node* n = inPage; n && !inside; n = n->parent()) inside = n == &sound;
    EXPECT_TRUE(inside) << accessibleName(*inPage);
}

TEST_F(SettingsDetail, AnotherPageWaitsForUnsavedProjectEdits) {
    launch();
    open(DashboardSection::settings, S::projects);
    editProject();
    // The tap is held back by the unsaved edit: a dialog appears instead of the other page. Escape
    // then has to leave both the page and the edited name as they were.
    window->tap(window->text(std::string(title(S::look))));
    settle();
    EXPECT_FALSE(window->presentations().empty());
    window->key(platform::display::keys::escape);   // Keep Editing
    EXPECT_TRUE(shows("dashboard.settings.projects"));
    EXPECT_EQ(projects->draft.get()->project.name, "Thesis");
}

} // namespace
} // namespace orvane

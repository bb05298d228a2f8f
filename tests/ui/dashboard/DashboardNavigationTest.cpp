/*
 * Checks the dashboard's navigation model without drawing anything: the names, titles, symbols,
 * groups and search terms of its sections, and the requests that move it from place to place. A
 * request is posted to DashboardNavigationState, which stores the destination and raises a
 * revision number; an observer of that revision then passes the destination and the current place
 * to applying(), which returns the new place. The revision is what lets the same destination be
 * asked for twice in a row. A place holds a sidebar section and a settings page, and a request
 * changes just the parts it names.
 */
#include "ui/design/DashboardNavigationState.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Destination = DashboardNavigationState::Destination;
using Settings = DashboardSettingsSection;

TEST(DashboardSections, RawValuesAreTheCaseNamesMatchedExactly) {
    // Turning a value into text and back must give the same value, for both enums, or a place
    // written as text would come back as another one.
    for (DashboardSection s : allDashboardSections) EXPECT_EQ(dashboardSectionFromString(toString(s)), s);
    for (Settings s : allDashboardSettingsSections) EXPECT_EQ(dashboardSettingsSectionFromString(toString(s)), s);
    // Near misses, each of which must be refused by both parsers: a displayed title ("Today",
    // "Legal & support"), an empty string, a trailing space and a different case. "Settings" fails
    // although "settings" is a valid section name, so neither parser trims or ignores case.
    for (const char* text : {"Today", "", "today ", "Settings", "TIMER", "Legal & support"}) {
        EXPECT_FALSE(dashboardSectionFromString(text)) << text;
        EXPECT_FALSE(dashboardSettingsSectionFromString(text)) << text;
    }
}

TEST(DashboardSections, TheSidebarSectionsInOrderWithTitlesAndSymbols) {
    std::vector<std::tuple<std::string, std::string, std::string>> shown;
    for (DashboardSection s : allDashboardSections) shown.emplace_back(toString(s), title(s), systemImage(s));
    EXPECT_EQ(shown, (std::vector<std::tuple<std::string, std::string, std::string>>{
                         {"today", "Today", "sun.max"},
                         {"world", "World", "leaf"},
                         {"progress", "Progress", "chart.bar"},
                         {"history", "History", "clock"},
                         {"settings", "Settings", "slider.horizontal.3"},
                     }));
}

TEST(DashboardSettingsSections, DeclaredOrderBeginsWithLegalAndTheGroupsEndWithIt) {
    std::vector<std::string> declared;
    for (Settings s : allDashboardSettingsSections) declared.emplace_back(toString(s));
    // Two orders exist side by side. The declared one starts with legal, while the groups put it
    // last under App, so code that lists pages for the user has to go through the groups and not
    // the declaration.
    EXPECT_EQ(declared, (std::vector<std::string>{"legal", "timer", "sound", "notifications", "look", "projects", "integrations", "privacy", "updates"}));
    EXPECT_EQ(dashboardSettingsGroups(), (std::vector<DashboardSettingsSectionGroup>{
                                             {"Focus", {Settings::timer, Settings::sound, Settings::notifications}},
                                             {"World", {Settings::look, Settings::projects}},
                                             {"App", {Settings::integrations, Settings::privacy, Settings::updates, Settings::legal}},
                                         }));
}

TEST(DashboardSettingsSections, TitlesSubtitlesAndSearchTerms) {
    EXPECT_EQ(title(Settings::look), "Wallpaper & look");
    EXPECT_EQ(title(Settings::privacy), "Privacy & data");
    EXPECT_EQ(subtitle(Settings::timer), "Routines, durations and what happens between rounds.");
    EXPECT_EQ(subtitle(Settings::integrations),
              "Bring a task into your focus, or quiet your computer while you work. Projects and history stay on this computer.");
    EXPECT_EQ(subtitle(Settings::privacy), "What stays on this computer and what you choose to share.");
    for (Settings s : allDashboardSettingsSections) EXPECT_FALSE(subtitle(s).empty()) << toString(s);

    auto look = searchTerms(Settings::look);
    // The size is asserted first because front(), back() and the index below would be undefined on
    // an empty list.
    ASSERT_EQ(look.size(), 13u);
    EXPECT_EQ(look.front(), "wallpaper & look");
    EXPECT_EQ(look[1], "appearance");
    EXPECT_EQ(look.back(), "area");
    // The first term is the page's title in lower case, which is why a lower-cased query can find
    // a page by its title.
    EXPECT_EQ(searchTerms(Settings::legal), (std::vector<std::string>{"legal & support", "terms", "support", "contact"}));
    EXPECT_EQ(searchTerms(Settings::privacy).front(), "privacy & data");
    EXPECT_EQ(searchTerms(Settings::timer).size(), 14u);
}

TEST(DashboardNavigation, EachPostCountsOnceAndADashboardRequestIsNeverPosted) {
    DashboardNavigationState state;
    EXPECT_EQ(state.revision().get(), 0);
    EXPECT_EQ(state.destination(), Destination::dashboard);
    std::vector<std::int64_t> told;
    // Observing does not report the current value: the list compared at the end is {1, 2}, with no
    // leading 0 from the time of subscription.
    auto subscription = state.revision().observe([&](std::int64_t r) { told.push_back(r); });

    state.post(Destination::dashboard);
    EXPECT_EQ(state.revision().get(), 0);
    // The same destination twice still gives revisions 1 and 2, so an observer hears of the second
    // request too. The dashboard posts before and after these lines raise nothing and leave the
    // stored destination alone.
    state.post(Destination::timerSettings);
    state.post(Destination::timerSettings);
    EXPECT_EQ(state.destination(), Destination::timerSettings);
    state.post(Destination::dashboard);
    EXPECT_EQ(state.destination(), Destination::timerSettings);
    EXPECT_EQ(told, (std::vector<std::int64_t>{1, 2}));
}

TEST(DashboardNavigation, ApplyingARequestSetsTheSectionAndOnlyItsOwnPage) {
    // The starting place differs from the defaults of a settings request in both parts: it is on
    // World, and its page is Sound. A case that wrongly kept the section or wrongly reset the page
    // would therefore show.
    const DashboardPlace onSound{DashboardSection::world, Settings::sound};
    struct Case {
        Destination destination;
        DashboardPlace place;
    };
    const Case cases[] = {
        {Destination::dashboard, onSound},
        {Destination::today, {DashboardSection::today, Settings::sound}},
        {Destination::settings, {DashboardSection::settings, Settings::sound}},   // the page shown last stays
        {Destination::timerSettings, {DashboardSection::settings, Settings::timer}},
        {Destination::soundSettings, {DashboardSection::settings, Settings::sound}},
        {Destination::newProject, {DashboardSection::settings, Settings::projects}},
    };
    for (const auto& c : cases) {
        DashboardPlace once = applying(c.destination, onSound);
        EXPECT_EQ(once, c.place) << static_cast<int>(c.destination);
        // Applying a request to its own result must change nothing, so a request that is handled
        // twice does no harm.
        EXPECT_EQ(applying(c.destination, once), once) << "twice is once";
    }
    EXPECT_EQ(applying(Destination::dashboard, DashboardPlace{}), DashboardPlace{});
}

TEST(DashboardNavigation, ASecondTimerRequestBringsTheTimerPageBack) {
    DashboardNavigationState state;
    DashboardPlace place;
    std::int64_t applied = 0;
    auto apply = [&] {
        // The callback ignores the revision number and reads the destination from the state, so it
        // relies on the destination being in place by the time the revision is announced.
        place = applying(state.destination(), place);
        ++applied;
    };
    auto subscription = state.revision().observe([&](std::int64_t) { apply(); });
    state.post(Destination::timerSettings);
    // Changes the place directly, without a post, so the stored destination is still
    // timerSettings. The next post names that same destination and must nevertheless lead from
    // Sound back to Timer.
    place.settingsSection = Settings::sound;   // the user moves on
    state.post(Destination::timerSettings);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(place, (DashboardPlace{DashboardSection::settings, Settings::timer}));
    state.post(Destination::soundSettings);
    // A plain settings request names no page, so Sound from the post before it stays: Timer, then
    // Sound, then Sound again.
    state.post(Destination::settings);
    EXPECT_EQ(place, (DashboardPlace{DashboardSection::settings, Settings::sound}));
}

} // namespace
} // namespace orvane

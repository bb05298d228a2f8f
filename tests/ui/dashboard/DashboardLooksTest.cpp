// The sidebar with its focus card in each look, and the settings column, in both appearances:
// loose snapshots, looked at when they change.

#include "ui/timer/TimerFixture.h"

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "support/SnapshotSupport.h"
#include "ui/dashboard/DashboardBrandHeader.h"
#include "ui/dashboard/DashboardSettingsNavigation.h"
#include "ui/dashboard/DashboardSidebarFocusCard.h"
#include "ui/dashboard/DashboardSidebarNavigationRow.h"
#include "ui/design/DashboardSection.h"
#include "ui/design/OrvanePalette.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;

// The action is empty because these snapshots never click a row. Title and symbol both come from
// the section, so a renamed section or a new symbol shows up as a changed snapshot.
View row(DashboardSection section, bool selected) {
    return DashboardSidebarNavigationRow{std::string(title(section)), std::string(systemImage(section)), selected, [] {}};
}

// The sidebar as the dashboard lays it out, with Today selected.
View sidebar(FocusAppController& controller) {
    std::vector<View> rows;
    // Settings is left out of this list on purpose: its row is built separately below the focus
    // card, at the bottom of the sidebar.
    for (DashboardSection s : {DashboardSection::today, DashboardSection::world, DashboardSection::progress, DashboardSection::history})
        rows.push_back(row(s, s == DashboardSection::today));
    // The zero-length Spacer takes whatever height is left over and so pushes the card and the
    // Settings row to the bottom. That only works because the frame further down lets the stack
    // grow to the full height it is offered, 720 points in these tests.
    return VStack(HorizontalAlignment::leading, 24, {
                                                        DashboardBrandHeader{},
                                                        VStack(2, ViewList(std::move(rows))),
                                                        Spacer(0),
                                                        VStack(HorizontalAlignment::leading, 8, {
                                                                                                    View(DashboardSidebarFocusCard{&controller, [] {}}).padding(Edges::bottom, 8),
                                                                                                    row(DashboardSection::settings, false),
                                                                                                }),
                                                    })
        .padding(EdgeInsets{18, 12, 14, 12})
        .frame({.width = 232, .maxHeight = infinity, .alignment = Alignment::top()})
        .background(Rectangle().fill(OrvanePalette::surface()));
}

struct SidebarLooks : testing::TimerFixture {
    void shoot(const std::string& look) {
        // The view gets the engine's own run loop, the one the tests advance, so the card and the
        // session it shows go by the same clock and a picture does not depend on real time.
        ViewDriver d(sidebar(c()), {232, 720}, Environment{}.withRunLoop(engine.loop));
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            // One driver serves both appearances, so the dark picture shows the same view after a
            // switch and not a freshly built one. The names come out as "sidebar-idle-light" and
            // "sidebar-idle-dark".
            d.setColorScheme(scheme);
            snapshot(d, "sidebar-" + look + (scheme == ColorScheme::dark ? "-dark" : "-light"));
        }
    }
};

TEST_F(SidebarLooks, Idle) {
    launch();
    config().selectProject(study);
    shoot("idle");
}

TEST_F(SidebarLooks, RunningInAPreset) {
    launch();
    // The preset has to be selected before startFocus, so that the session starts with it.
    config().selectTimerPreset(classic().id);
    c().setFocusIntention("Outline chapter two");
    c().startFocus();
    // 6 * 60 + 12 is 372 seconds, so the picture is taken 6 minutes and 12 seconds into the
    // session.
    engine.loop.advance(6 * 60 + 12);
    shoot("running");
}

TEST_F(SidebarLooks, ReadyForABreak) {
    launch();
    c().startFocus();
    finishActiveSession();
    shoot("ready");
}

TEST(SettingsColumnLooks, WithABadgeAndWithNoMatch) {
    std::set<DashboardSettingsSection> all(allDashboardSettingsSections.begin(), allDashboardSettingsSections.end());
    // The constant binding keeps Integrations open whatever happens in the column, and the empty
    // callback drops any choice, so only the search text changes between the two sets of pictures.
    DashboardSettingsNavigation navigation{Binding<DashboardSettingsSection>::constant(DashboardSettingsSection::integrations), all,
                                           {{DashboardSettingsSection::integrations, "1 on"}}, [](DashboardSettingsSection) {}};
    ViewDriver d(navigation, {228, 720});
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        d.setColorScheme(scheme);
        snapshot(d, std::string("settings-column-badge") + (scheme == ColorScheme::dark ? "-dark" : "-light"));
    }
    d.tap(d.label("Search settings"));
    d.type("thème");
    // An assertion that stops the test, so that no picture is stored under the no-match name
    // unless the message is really on screen. The accented query finds nothing because the search
    // does not fold accents.
    ASSERT_TRUE(d.text("No settings match “thème”."));
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        d.setColorScheme(scheme);
        snapshot(d, std::string("settings-column-no-match") + (scheme == ColorScheme::dark ? "-dark" : "-light"));
    }
}

} // namespace
} // namespace orvane

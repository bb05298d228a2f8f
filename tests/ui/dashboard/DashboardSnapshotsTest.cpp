// The dashboard window's main faces in both appearances: loose snapshots, looked at when they
// change.

#include "DashboardFixture.h"

#include "support/SnapshotSupport.h"
#include "ui/design/OrvaneAppearanceTheme.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace platform::ui;

// Takes the picture of one dashboard state in both appearances. Each test launches, with or
// without the small world, opens a page and calls shoot, which writes the theme to defaults, lets
// the window settle and snapshots it under a name ending in -light or -dark. The theme has to be
// set and settled before each picture, because the same window serves both.
struct DashboardSnapshots : testing::DashboardFixture {
    void shoot(const std::string& name) {
        for (const char* theme : {"cream", "dark"}) {
            defaults.set(orvaneAppearanceThemeKey, std::string(theme));
            settle();
            window->advance(1);   // the live scene draws its frames on the loop
            snapshot(*window, "dashboard-" + name + (theme == std::string("dark") ? "-dark" : "-light"));
        }
    }
    // A small world: a morning's focus and its trees.
    void launchSmallWorld() {
        std::vector<FocusSession> sessions;
        std::vector<WorldObject> trees;
        const char* species[] = {"oak", "birch", "ginkgo", "oak", "momiji"};
        for (int i = 0; i < 5; ++i) {
            auto s = focus(todayAt(8 + i), 1500);
            sessions.push_back(s);
            // The tree is dated at its session's end: a session from 8:00 lasts 1500 seconds,
            // which is 25 minutes, so its tree stands at 8:25.
            auto o = object(todayAt(8 + i, 25), species[i]);
            o.createdFromSessionId = s.id;
            trees.push_back(o);
        }
        launchWith(sessions, trees);
    }
};

TEST_F(DashboardSnapshots, Today) {
    launchSmallWorld();
    open();
    shoot("today");
}

TEST_F(DashboardSnapshots, WorldLive) {
    launchSmallWorld();
    open(DashboardSection::world);
    shoot("world-live");
}

TEST_F(DashboardSnapshots, WorldChapters) {
    launchSmallWorld();
    // The world section is set on the view by hand, so the window opens straight on the chapters.
    auto v = view(DashboardSection::world);
    v.worldSection = DashboardWorldSection::archive;
    open(v);
    shoot("world-chapters");
}

TEST_F(DashboardSnapshots, SettingsTimer) {
    launch();
    open(DashboardSection::settings, DashboardSettingsSection::timer);
    shoot("settings-timer");
}

TEST_F(DashboardSnapshots, SettingsPrivacy) {
    launchSmallWorld();
    open(DashboardSection::settings, DashboardSettingsSection::privacy);
    shoot("settings-privacy");
}

TEST_F(DashboardSnapshots, DiscardDialog) {
    launch();
    open(DashboardSection::settings, DashboardSettingsSection::projects);
    // The edit has to come first: with unsaved changes, the click on History raises the dialog
    // instead of leaving the page.
    editProject();
    click("History");
    shoot("discard-dialog");
}

} // namespace
} // namespace orvane

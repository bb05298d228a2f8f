// The program through XWayland on real Wayland compositors nested in a private X server: weston,
// whose window manager takes no desktop windows; KWin with Plasma's own portal, and GNOME Shell
// with its settings daemon's custom keybindings, which deliver the hot key while a Wayland-native
// terminal has the keyboard.

#include "NestedCompositor.h"

#include "app/services/GlobalHotKeyMonitor.h"
#include "app/windows/QuickFocusWindowController.h"
#include "platform/dbus/GSettingsAccess.h"
#include "platform/display/X11Host.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/system/SingleInstanceLock.h"
#include "support/ChildProcess.h"
#include "support/PrivateBus.h"
#include "support/ProgramHome.h"
#include "support/StoredSession.h"
#include "support/TempDirectory.h"
#include "wallpaper/WallpaperWindowController.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace wayland_session_test {

using namespace orvane;
using namespace orvane::testing;
namespace fs = std::filesystem;

namespace {

struct OnCompositor : ::testing::Test {
    platform::MainRunLoop loop;
    std::unique_ptr<NestedCompositor> compositor;
    std::unique_ptr<platform::display::DisplayHost> host;

    void open(NestedCompositor::Kind kind, const std::string& bus = {}, std::map<std::string, std::string> environment = {}) {
        compositor = std::make_unique<NestedCompositor>(kind, bus, std::move(environment));
        if (!compositor->problem().empty()) GTEST_SKIP() << compositor->problem();
        host = platform::display::X11Host::open(loop, compositor->xwaylandDisplay());
        ASSERT_TRUE(host) << "cannot open " << compositor->xwaylandDisplay();
    }
    void TearDown() override {
        host.reset();
        compositor.reset();
    }
    template <class F> bool spin(F done, double seconds = 30) {
        bool late = false;
        auto limit = loop.oneShot(seconds, [&] { late = true; });
        auto stir = loop.repeating(0.05, [] {});
        loop.runUntil([&] { return done() || late; });
        return done();
    }
};

} // namespace

// weston frames every X11 window and raises it when clicked: no forest window goes up there, and
// without a portal to take a backdrop there is no forest at all. Quick Focus asks for the middle
// of the screen.
TEST_F(OnCompositor, OnWestonNoForestWindowCoversTheUsersWindowsAndQuickFocusIsCentred) {
    open(NestedCompositor::Kind::weston);
    EXPECT_FALSE(host->takesDesktopWindows());

    StoredSession session(loop);
    WallpaperWindowController::Options options;
    options.currentDesktop = "";
    options.waylandSession = true;
    WallpaperWindowController wallpaper(*session.controller, *host, loop, options);
    wallpaper.apply(session.controller->wallpaperSettings().get());
    spin([&] { return false; }, 1);
    EXPECT_TRUE(wallpaper.renderWindows().empty());
    for (const auto& window : host->windows()) EXPECT_NE(window->kind(), platform::display::WindowKind::desktop);

    QuickFocusWindowController quickFocus(*session.controller, *host, loop);
    quickFocus.show();
    auto* panel = quickFocus.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(spin([&] { return panel->isVisible(); }));
    auto screen = host->primaryScreen();
    ASSERT_TRUE(screen);
    EXPECT_NEAR(panel->frame().midX(), screen->visibleFrame.midX(), 1);
    EXPECT_NEAR(panel->frame().midY(), screen->visibleFrame.midY(), 1);
}

// KWin with Plasma's portal: Alt+Super+F opens Quick Focus once per press while a Wayland-native
// terminal has the keyboard, and the terminal receives no key of it.
TEST_F(OnCompositor, OnKWinThePortalDeliversAltSuperFWhileATerminalHasTheKeyboard) {
    const fs::path frontend = "/usr/libexec/xdg-desktop-portal";
    const fs::path kde = "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde";
    if (::access(frontend.c_str(), X_OK) != 0 || ::access(kde.c_str(), X_OK) != 0)
        GTEST_SKIP() << "xdg-desktop-portal or xdg-desktop-portal-kde is not installed (scripts/setup installs them)";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon is needed";
    open(NestedCompositor::Kind::kwin, bus.address());

    auto environment = compositor->sessionEnvironment(bus.address());
    environment["XDG_CURRENT_DESKTOP"] = "KDE";
    environment["QT_QPA_PLATFORM"] = "xcb";
    pid_t backend = spawnWith({kde.string()}, environment, newLogFile("xdg-desktop-portal-kde"));
    pid_t portal = spawnWith({frontend.string(), "--replace"}, environment, newLogFile("xdg-desktop-portal"));
    struct Stop {
        pid_t& a;
        pid_t& b;
        ~Stop() {
            stopProcess(a);
            stopProcess(b);
        }
    } stop{portal, backend};

    TempDirectory folder;
    fs::path received = folder / "received";
    ASSERT_TRUE(compositor->startTerminal(received)) << "the terminal did not get the keyboard";

    int runs = 0;
    GlobalHotKeyMonitor::Options options;
    options.waylandSession = true;
    options.desktop.sessionBusAddress = bus.address();
    options.desktop.currentDesktop = "KDE";
    options.desktop.name = "ORVANE Quick Focus";
    options.desktop.shortcutID = "quick-focus";
    options.desktop.memoryFile = folder / "HotKey.json";
    options.desktop.loop = &loop;
    GlobalHotKeyMonitor monitor(*host, [&] { ++runs; }, options);
    bool settled = false;
    monitor.onSettled = [&] { settled = true; };
    // The portal starts its backend's interfaces a moment after it owns its name.
    for (int attempt = 0; attempt < 10 && monitor.desktopWay() != platform::system::DesktopHotKey::Way::portal; ++attempt) {
        monitor.unregister();
        settled = false;
        monitor.registerHotKey();
        ASSERT_TRUE(spin([&] { return settled; }, 60));
        if (!monitor.desktopWay()) spin([] { return false; }, 1);
    }
    ASSERT_EQ(monitor.desktopWay(), platform::system::DesktopHotKey::Way::portal);

    compositor->type({XK_Alt_L, XK_Super_L}, XK_f);
    ASSERT_TRUE(spin([&] { return runs == 1; }));
    compositor->type({XK_Alt_L, XK_Super_L}, XK_f);
    ASSERT_TRUE(spin([&] { return runs == 2; }));
    compositor->type({}, XK_y);
    ASSERT_TRUE(within(20, [&] { return contentsOf(received).find('y') != std::string::npos; }));
    EXPECT_EQ(contentsOf(received).find('f'), std::string::npos) << "the terminal received the hot key";
    EXPECT_EQ(runs, 2);
    monitor.unregister();
}

// GNOME Shell with its settings daemon's keybindings (GNOME's settings in a key file, as
// GSETTINGS_BACKEND=keyfile keeps them): the binding the program lends runs the built program with
// "--quick-focus", which hands the request to the copy that holds the lock, once per press, while
// the terminal receives no key of it; given back, it leaves the user's own binding as it was.
TEST_F(OnCompositor, OnGnomeShellTheLentKeybindingHandsQuickFocusToTheRunningCopy) {
    const fs::path mediaKeys = "/usr/libexec/gsd-media-keys";
    if (::access(mediaKeys.c_str(), X_OK) != 0)
        GTEST_SKIP() << "gnome-settings-daemon is not installed (scripts/setup installs it)";
    PrivateBus bus;
    PrivateBus systemBus;
    ASSERT_FALSE(bus.address().empty() || systemBus.address().empty()) << "dbus-daemon is needed";
    open(NestedCompositor::Kind::gnomeShell, bus.address(),
         {{"DBUS_SYSTEM_BUS_ADDRESS", systemBus.address()}, {"GSETTINGS_BACKEND", "keyfile"}, {"XDG_CURRENT_DESKTOP", "GNOME"},
          {"NO_AT_BRIDGE", "1"}});
    if (IsSkipped()) return;

    // A binding of the user's, on other keys.
    const std::string media = "org.gnome.settings-daemon.plugins.media-keys";
    const std::string custom = media + ".custom-keybinding";
    const std::string usersPath = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
    platform::dbus::GSettingsAccess::Options gsettings{{}, compositor->runtimeFolder() / "config" / "glib-2.0" / "settings" / "keyfile"};
    fs::create_directories(gsettings.keyfile.parent_path());
    {
        platform::dbus::GSettingsAccess access(gsettings);
        if (!access.has(custom, "binding", "s", usersPath)) GTEST_SKIP() << "GNOME's keybinding schemas are not installed";
        access.write(custom, "binding", platform::dbus::SettingValue::string("<Super>e"), usersPath);
        access.write(custom, "command", platform::dbus::SettingValue::string("true"), usersPath);
        access.write(media, "custom-keybindings", platform::dbus::SettingValue::strings({usersPath}));
    }
    auto customPaths = [&] {
        auto list = platform::dbus::GSettingsAccess(gsettings).value(media, "custom-keybindings");
        return list ? list->asStrings().value_or(std::vector<std::string>{}) : std::vector<std::string>{};
    };
    compositor->startProgram({mediaKeys.string()}, bus.address(), "gsd-media-keys");

    TempDirectory folder;
    fs::path received = folder / "received";
    ASSERT_TRUE(compositor->startTerminal(received)) << "the terminal did not get the keyboard";

    // The copy that runs: the lock in the session's runtime folder, where a later start looks.
    auto lock = platform::system::SingleInstanceLock::acquire("Kestrune.lock", compositor->runtimeFolder());
    ASSERT_TRUE(lock.lock) << lock.error;
    int requests = 0;
    ASSERT_TRUE(lock.lock->listen(loop, [&](const std::string& request) {
        if (request == "quick-focus") ++requests;
    }));

    GlobalHotKeyMonitor::Options options;
    options.waylandSession = true;
    options.desktop.sessionBusAddress = bus.address();
    options.desktop.currentDesktop = "GNOME";
    options.desktop.gsettings = gsettings;
    options.desktop.name = "ORVANE Quick Focus";
    options.desktop.shortcutID = "quick-focus";
    options.desktop.command = {programPath().string(), "--quick-focus"};
    options.desktop.memoryFile = folder / "HotKey.json";
    options.desktop.loop = &loop;
    GlobalHotKeyMonitor monitor(*host, [] {}, options);
    bool settled = false;
    monitor.onSettled = [&] { settled = true; };
    monitor.registerHotKey();
    ASSERT_TRUE(spin([&] { return settled; }, 60));
    ASSERT_EQ(monitor.desktopWay(), platform::system::DesktopHotKey::Way::gnomeKeybinding);

    // The settings daemon takes the new binding in its own time: until then a press is the
    // terminal's.
    for (int attempt = 0; attempt < 20 && requests == 0; ++attempt) {
        compositor->type({XK_Alt_L, XK_Super_L}, XK_f);
        spin([&] { return requests > 0; }, 3);
    }
    ASSERT_EQ(requests, 1) << "the keybinding never reached the program";
    std::size_t seen = contentsOf(received).size();
    compositor->type({XK_Alt_L, XK_Super_L}, XK_f);
    ASSERT_TRUE(spin([&] { return requests == 2; }));
    compositor->type({}, XK_y);
    ASSERT_TRUE(within(20, [&] { return contentsOf(received).find('y', seen) != std::string::npos; }));
    EXPECT_EQ(contentsOf(received).find('f', seen), std::string::npos) << "the terminal received the hot key";
    // A second start for one press would come about as late as the first did.
    spin([] { return false; }, 1);
    EXPECT_EQ(requests, 2);

    monitor.unregister();
    EXPECT_EQ(customPaths(), std::vector<std::string>{usersPath});
    EXPECT_EQ(platform::dbus::GSettingsAccess(gsettings).value(custom, "binding", usersPath), platform::dbus::SettingValue::string("<Super>e"));
}

} // namespace wayland_session_test

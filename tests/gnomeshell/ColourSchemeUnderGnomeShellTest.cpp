// GNOME's colour scheme under the real GNOME Shell on X11, as a person meets it: the shell as the
// window manager and compositor of a private X server, GNOME's desktop portal and settings store
// on the same private bus, the program set to match the system, and the machine kept busy by
// processes that never rest. The shell redraws the title bars it puts around the program's
// windows at each switch, as the program redraws them; what the test checks it reads from the
// screen the shell composes.

#include "model/settings/OrvaneAppearanceTheme.h"
#include "platform/foundation/UserDefaults.h"
#include "support/BusyMachine.h"
#include "support/ChildProcess.h"
#include "support/GnomePortal.h"
#include "support/OwnXServer.h"
#include "support/PrivateBus.h"
#include "support/ProgramHome.h"

#include <gtest/gtest.h>

// After the rest: Xlib's macros (None, Bool) would break them.
#include "ShellWaits.h"
#include "support/ProgramWindows.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace colour_scheme_under_gnome_shell_test {

using namespace orvane;
using namespace orvane::testing;
namespace fs = std::filesystem;

namespace {

constexpr double patience = shellPatience;

struct ColourSchemeUnderGnomeShell : ::testing::Test {
    ProgramHome home;
    std::unique_ptr<GnomePortal> portal;
    std::unique_ptr<PrivateBus> systemBus;
    std::unique_ptr<OwnXServer> xvfb;
    pid_t shell = -1, program = -1;
    std::unique_ptr<BusyMachine> busy;
    fs::path shellLog = newLogFile("gnome-shell-colour-scheme");
    fs::path settingsLog = home.home / "gsettings.log";
    std::string display;
    Display* peer = nullptr;
    XErrorHandler previousHandler = nullptr;

    void SetUp() override {
        if (::access("/usr/bin/gnome-shell", X_OK) != 0) GTEST_SKIP() << "GNOME Shell is not installed (scripts/setup installs gnome-shell)";
        if (!GnomePortal::available()) GTEST_SKIP() << "GNOME's desktop portal is not installed (scripts/setup installs xdg-desktop-portal-gnome)";
        ASSERT_TRUE(fs::exists(programPath())) << programPath();
        // A screen on which the dashboard opens at its full size.
        xvfb = std::make_unique<OwnXServer>(1600, 1000);
        ASSERT_FALSE(xvfb->name.empty()) << "Xvfb did not start";
        display = xvfb->name;
        peer = XOpenDisplay(display.c_str());
        ASSERT_TRUE(peer) << "cannot open " << display;
        previousHandler = XSetErrorHandler(ignoreErrors);
        portal = std::make_unique<GnomePortal>(home, display);
        ASSERT_FALSE(portal->bus->address().empty()) << "dbus-daemon is needed";
        systemBus = std::make_unique<PrivateBus>(home.variables(""));
        ASSERT_FALSE(systemBus->address().empty()) << "dbus-daemon is needed";
        // No greeting over the screen, and the dark style to begin with.
        for (auto [schema, key, value] : {std::tuple{"org.gnome.shell", "welcome-dialog-last-shown-version", "'999'"},
                                          std::tuple{"org.gnome.desktop.notifications", "show-banners", "false"},
                                          std::tuple{"org.gnome.desktop.interface", "color-scheme", "prefer-dark"}})
            ASSERT_TRUE(portal->run({"gsettings", "set", schema, key, value}, settingsLog)) << contentsOf(settingsLog);
        auto environment = portal->environment;
        environment["DBUS_SYSTEM_BUS_ADDRESS"] = systemBus->address();
        environment["XDG_SESSION_TYPE"] = "x11";
        shell = spawnWith({"gnome-shell", "--x11", "--replace", "--sm-disable"}, environment, shellLog);
        ASSERT_GT(shell, 0);
        ASSERT_TRUE(portal->start(settingsLog)) << contentsOf(settingsLog);
        // The shell shows its overview once it has started; the program's windows are looked at
        // on the desktop.
        ASSERT_TRUE(within(patience, [&] { return shellSays("OverviewActive") == "(<true>,)"; })) << "the shell did not start\n" << shellSaid();
        // Escape leaves it, as a person leaves it.
        ASSERT_TRUE(within(patience, [&] {
            chord({XK_Escape});
            return within(2, [&] { return shellSays("OverviewActive") == "(<false>,)"; });
        })) << "the overview stayed\n" << shellSaid();
    }
    void TearDown() override {
        busy.reset();
        stopProcess(program);
        stopProcess(shell);
        portal.reset();
        systemBus.reset();
        if (peer) XCloseDisplay(peer);
        if (previousHandler) XSetErrorHandler(previousHandler);
        xvfb.reset();
    }
    std::string shellSaid() const { return "the shell said:\n" + contentsOf(shellLog); }
    std::string programSaid() const { return "the program said:\n" + contentsOf(home.log); }
    // A property of the shell's own interface, as gdbus prints it; empty while the shell is not
    // there.
    std::string shellSays(const std::string& property) {
        fs::path answer = home.home / "shell-property.txt";
        fs::remove(answer);
        if (!portal->run({"gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell", "--method",
                          "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", property},
                         answer))
            return {};
        std::string text = contentsOf(answer);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    void chord(std::vector<KeySym> keys) {
        for (KeySym k : keys) XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, k), True, CurrentTime);
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, *k), False, CurrentTime);
        XSync(peer, False);
    }
    // The program's window of that title, shown; None when there is none.
    ::Window shown(const std::string& title) {
        for (::Window w : programWindows(peer, program)) {
            XWindowAttributes a{};
            if (windowTitle(peer, w) == title && XGetWindowAttributes(peer, w, &a) && a.map_state == IsViewable) return w;
        }
        return None;
    }
    // Where a window lies on the screen, in the root window's pixels.
    XRectangle onScreen(::Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(peer, w, &a);
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(peer, w, DefaultRootWindow(peer), 0, 0, &x, &y, &child);
        return {short(x), short(y), static_cast<unsigned short>(a.width), static_cast<unsigned short>(a.height)};
    }
    // Whether the screen shows the light look at a point, as the shell composed it.
    bool lightAt(int x, int y) {
        XImage* image = XGetImage(peer, DefaultRootWindow(peer), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 3 * 128;
    }
};

} // namespace

// The dashboard open on Today behind Quick Focus, which has the keyboard, on a machine kept busy:
// each of a dozen switches between "default" (light) and "prefer-dark", made as a person makes them a
// moment after the last showed, shows in both windows, where the screen shows them, within a few
// seconds; and the dashboard ends each in the scheme last signalled, not the one before.
TEST_F(ColourSchemeUnderGnomeShell, EverySwitchShowsOnTheScreenInTheDashboardBehindQuickFocusOnABusyMachine) {
    {
        platform::UserDefaults defaults(home.config / "Kestrune" / "defaults.json");
        defaults.set(orvaneAppearanceThemeKey, std::string("system"));
    }
    auto environment = home.environment(display, portal->bus->address());
    environment["DBUS_SYSTEM_BUS_ADDRESS"] = systemBus->address();
    environment["XDG_CURRENT_DESKTOP"] = "GNOME";
    program = spawnWith({programPath().string()}, environment, home.log);
    ASSERT_GT(program, 0);
    ASSERT_TRUE(within(patience, [&] { return shown("Welcome to ORVANE") != None; })) << programSaid() << shellSaid();
    // The dashboard (Ctrl+1 in the first-run window), then Quick Focus from its hot key.
    ASSERT_TRUE(within(patience, [&] {
        if (shown("ORVANE") == None) chord({XK_Control_L, XK_1});
        return within(2, [&] { return shown("ORVANE") != None; });
    })) << "no dashboard\n" << programSaid();
    // Pressed once: the key is the program's from the server whatever its load, and a second
    // press while the first is still on its way would put the panel away again.
    chord({XK_Alt_L, XK_Super_L, XK_f});
    ASSERT_TRUE(within(patience, [&] { return shown("Quick Focus") != None; })) << "no Quick Focus\n" << programSaid();
    // The shell names the window it made active on the root window.
    auto active = [&] {
        return static_cast<::Window>(firstValue(peer, DefaultRootWindow(peer), XInternAtom(peer, "_NET_ACTIVE_WINDOW", False), XA_WINDOW).value_or(0));
    };
    ASSERT_TRUE(within(patience, [&] { return active() == shown("Quick Focus"); }))
        << "Quick Focus does not have the keyboard\n" << programSaid() << shellSaid();
    // 40 pixels in from the dashboard's bottom right corner, beside Quick Focus; Quick Focus's
    // own background near its right edge.
    XRectangle dashboard = onScreen(shown("ORVANE")), quickFocus = onScreen(shown("Quick Focus"));
    ASSERT_GE(dashboard.width, 1000) << "the dashboard opened small";
    const int dashX = dashboard.x + dashboard.width - 40, dashY = dashboard.y + dashboard.height - 40;
    const int quickX = quickFocus.x + quickFocus.width - 5, quickY = quickFocus.y + quickFocus.height - 14;
    ASSERT_FALSE(dashX >= quickFocus.x && dashX < quickFocus.x + quickFocus.width && dashY >= quickFocus.y &&
                 dashY < quickFocus.y + quickFocus.height)
        << "Quick Focus covers the point read";
    ASSERT_TRUE(within(patience, [&] { return !lightAt(dashX, dashY) && !lightAt(quickX, quickY); })) << "not the dark look to begin with";

    // About twenty processes that never rest, at the lowest priority, as a machine loaded 20 deep.
    busy = std::make_unique<BusyMachine>();
    const double limit = 15;
    double slowest = 0;
    std::string trail;
    const int switches = 12;
    for (int i = 0; i < switches; ++i) {
        bool light = i % 2 == 0;
        ASSERT_TRUE(portal->setColorScheme(light ? "default" : "prefer-dark", settingsLog)) << contentsOf(settingsLog);
        auto switched = std::chrono::steady_clock::now();
        bool reached = within(limit, [&] { return lightAt(dashX, dashY) == light && lightAt(quickX, quickY) == light; });
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - switched).count();
        slowest = std::max(slowest, took);
        trail += reached ? "." : "X";
        EXPECT_TRUE(reached) << "switch " << i + 1 << " to " << (light ? "light" : "dark") << ": the dashboard shows "
                             << (lightAt(dashX, dashY) ? "light" : "dark") << ", Quick Focus " << (lightAt(quickX, quickY) ? "light" : "dark");
        // A person switches again a moment after seeing it.
        ::poll(nullptr, 0, 1500);
        // And it stays: a late redraw of the scheme before does not come back.
        EXPECT_EQ(lightAt(dashX, dashY), light) << "switch " << i + 1 << ": the dashboard went back";
    }
    std::printf("GNOME Shell, busy machine: %d switches (%s), the slowest shown in %.2f s\n", switches, trail.c_str(), slowest);
    EXPECT_EQ(::kill(program, 0), 0) << programSaid();
}

} // namespace colour_scheme_under_gnome_shell_test

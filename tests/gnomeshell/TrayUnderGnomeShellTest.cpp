// The tray's popover under the real GNOME Shell on X11: the shell as the window manager and
// compositor of a private X server, on private buses and in a home of its own, with its
// AppIndicator extension showing the program's icon in the top bar. The popover is opened as a
// person opens it there (a click on the icon shows the tray's menu, whose first row opens it), and
// what the tests check they read from the X server, from the shell on its bus and from the
// screen's pixels.

#include "support/ChildProcess.h"
#include "support/GnomeShellOnX11.h"
#include "support/PixelChange.h"
#include "support/PrivateBus.h"
#include "support/ProgramHome.h"
#include "support/TempDirectory.h"

#include <cairo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

// After the rest: Xlib's macros (None, Bool) would break them.
#include "ShellWaits.h"
#include "support/ProgramWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tray_under_gnome_shell_test {

using namespace orvane::testing;
namespace fs = std::filesystem;

namespace {

const fs::path extensionFolder = "/usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com";

// Why the shell cannot run here; empty when it can.
std::string whyNoShell() {
    if (::access("/usr/bin/gnome-shell", X_OK) != 0) return "GNOME Shell is not installed (scripts/setup installs gnome-shell)";
    if (!fs::exists(extensionFolder / "metadata.json"))
        return "GNOME Shell's AppIndicator extension is not installed (scripts/setup installs gnome-shell-extension-appindicator)";
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return "Xvfb is not installed (scripts/setup installs xvfb)";
    return {};
}

constexpr double patience = shellPatience;

// A rectangle of a window's pixels, 0xRRGGBB each, row by row.
struct Pixels {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> values;
    bool operator==(const Pixels&) const = default;
    std::uint32_t at(int column, int row) const { return values[static_cast<std::size_t>(row) * width + column]; }
};

Pixels pixelsOf(Display* d, ::Window w, int x, int y, int width, int height) {
    Pixels p{x, y, width, height, {}};
    XImage* image = width > 0 && height > 0 ? XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap) : nullptr;
    if (!image) return {};
    p.values.resize(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            p.values[static_cast<std::size_t>(row) * width + column] = XGetPixel(image, column, row) & 0xffffff;
    XDestroyImage(image);
    return p;
}

// Alike but for the shell's own blending.
constexpr int blending = 8;
bool near(std::uint32_t a, std::uint32_t b) { return !orvane::testing::channelsDiffer(a, b, blending); }

// Where two readings of the same rectangle clearly differ: the box around those pixels, in the
// window's coordinates, and how many they are.
using Difference = orvane::testing::PixelChange;
Difference differenceBetween(const Pixels& before, const Pixels& now) {
    if (before.values.empty()) return {};
    return orvane::testing::pixelChange(before, now, blending, 0, now.x, now.y);
}

struct TrayUnderGnomeShell : ::testing::Test {
    // The shell, its settings in a key file of its home, the extension enabled.
    GnomeShellOnX11 shell;
    ProgramHome home;
    GDBusConnection* connection = nullptr;
    // A second connection, which watches the calls on the bus as dbus-monitor does (on its own
    // thread): the item's registrations with the extension, and the extension's last step in
    // reading a new item, asking the bus for the process behind it, which comes once the item is
    // shown (an item it drops while reading it is dropped with its reading cancelled, and asks
    // nothing).
    GDBusConnection* monitor = nullptr;
    guint watching = 0;
    std::atomic<int> registrations{0}, itemsRead{0};
    std::atomic<bool> lastRegistrationRead{false};
    std::mutex registrant;
    std::string programOnTheBus;
    pid_t xvfb = -1, program = -1;
    std::string display;
    Display* peer = nullptr;
    XErrorHandler previousHandler = nullptr;
    int width = 0, height = 0;
    // The program's icon in the shell's top bar.
    XPoint icon{};
    // A window of the test's own in a corner of the desktop, which the pointer rests in while the
    // popover opens: a grab of the pointer by another program takes the pointer out of it, and
    // tells the test so (a LeaveNotify of the grab's mode).
    ::Window perch = 0;
    // What the server told the test, in its order: the windows mapped, and the pointer crossing
    // into or out of the perch, with how (NotifyNormal, NotifyGrab, NotifyUngrab).
    struct Seen {
        int type = 0;
        ::Window window = 0;
        int mode = 0;
    };
    std::vector<Seen> seen;

    void SetUp() override {
        if (auto why = whyNoShell(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(fs::exists(programPath())) << programPath();
        startServer();
        if (HasFatalFailure()) return;
        startShell();
        if (HasFatalFailure()) return;
        // The shell shows its overview once it has started; the icon is looked for on the bar over
        // the desktop.
        ASSERT_TRUE(within(patience, [&] { return overviewActive() == true; })) << "the shell showed no overview at its start\n" << shellSaid();
        leaveTheOverview();
        if (HasFatalFailure()) return;
        startProgram();
    }
    void TearDown() override {
        if (HasFailure() && peer) keepScreen();
        stopProcess(program);
        stopProcess(shell.pid);
        if (connection) g_object_unref(connection);
        if (monitor) {
            g_dbus_connection_remove_filter(monitor, watching);
            g_dbus_connection_close_sync(monitor, nullptr, nullptr);
            g_object_unref(monitor);
        }
        shell.stop();
        if (peer) XCloseDisplay(peer);
        if (previousHandler) XSetErrorHandler(previousHandler);
        stopProcess(xvfb);
    }

    // What the screen showed as a test failed, beside the logs of its run.
    void keepScreen() {
        Pixels screen = pixelsOf(peer, DefaultRootWindow(peer), 0, 0, width, height);
        if (screen.values.empty()) return;
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        unsigned char* data = cairo_image_surface_get_data(image);
        for (int row = 0; row < height; ++row)
            std::copy_n(&screen.values[static_cast<std::size_t>(row) * width], width,
                        reinterpret_cast<std::uint32_t*>(data + row * cairo_image_surface_get_stride(image)));
        cairo_surface_mark_dirty(image);
        fs::path file = newLogFile("gnome-shell-screen").replace_extension(".png");
        cairo_surface_write_to_png(image, file.c_str());
        cairo_surface_destroy(image);
        std::cout << "the screen as the test failed: " << file.string() << "\n";
    }
    std::string shellSaid() const { return shell.said(); }
    std::string programSaid() const { return "the program said:\n" + contentsOf(home.log); }

    void startServer() {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        xvfb = spawnProcess({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, environmentWith({}),
                            {.output = newLogFile("gnome-shell-xvfb"), .errors = {}, .passedAsThree = fds[1]});
        ::close(fds[1]);
        std::string number = readAnnouncement(fds[0], std::chrono::seconds(30));
        ASSERT_TRUE(isDisplayNumber(number)) << "Xvfb did not start";
        display = ":" + number;
        peer = XOpenDisplay(display.c_str());
        ASSERT_TRUE(peer) << "cannot open " << display;
        previousHandler = XSetErrorHandler(ignoreErrors);
        width = DisplayWidth(peer, DefaultScreen(peer));
        height = DisplayHeight(peer, DefaultScreen(peer));
        XSelectInput(peer, DefaultRootWindow(peer), SubstructureNotifyMask);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0x808080;
        attributes.event_mask = EnterWindowMask | LeaveWindowMask;
        perch = XCreateWindow(peer, DefaultRootWindow(peer), 8, height - 72, 64, 64, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        XMapRaised(peer, perch);
        XSync(peer, False);
    }

    void startShell() {
        std::string why = shell.start(display, "enabled-extensions=['ubuntu-appindicators@ubuntu.com']\n");
        ASSERT_EQ(why, "");
        GError* error = nullptr;
        connection = g_dbus_connection_new_for_address_sync(
            shell.bus->address().c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION), nullptr,
            nullptr, &error);
        ASSERT_TRUE(connection) << (error ? error->message : "");
        monitor = g_dbus_connection_new_for_address_sync(
            shell.bus->address().c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION), nullptr,
            nullptr, nullptr);
        ASSERT_TRUE(monitor);
        watching = g_dbus_connection_add_filter(monitor, watchCalls, this, nullptr);
        const char* rules[] = {"type='method_call',interface='org.kde.StatusNotifierWatcher',member='RegisterStatusNotifierItem'",
                               "type='method_call',interface='org.freedesktop.DBus',member='GetConnectionUnixProcessID'", nullptr};
        GVariant* becameMonitor = g_dbus_connection_call_sync(monitor, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                              "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
                                                              g_variant_new("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 10000,
                                                              nullptr, nullptr);
        ASSERT_TRUE(becameMonitor) << "the bus lets nobody watch its calls";
        g_variant_unref(becameMonitor);
        // The extension's watcher comes on the bus once the shell has loaded it.
        ASSERT_TRUE(within(patience * 2, [&] { return hasOwner("org.gnome.Shell") && hasOwner("org.kde.StatusNotifierWatcher"); }))
            << "GNOME Shell did not start with the AppIndicator extension\n" << shellSaid();
    }

    std::map<std::string, std::string> programEnvironment() {
        auto environment = home.environment(display, shell.bus->address());
        environment["XDG_CURRENT_DESKTOP"] = "GNOME";
        environment["GSETTINGS_BACKEND"] = "keyfile";
        return environment;
    }
    void startProgram() {
        home.completeFirstRun();
        auto environment = programEnvironment();
        // The top bar right of the clock, as it is before the icon comes.
        const int left = width * 3 / 5;
        auto bar = [&] { return pixelsOf(peer, DefaultRootWindow(peer), left, 0, width - left, 30); };
        Pixels before = still(bar);
        program = spawnWith({programPath().string()}, environment, home.log);
        ASSERT_GT(program, 0);
        ASSERT_TRUE(within(patience, [&] { return itemSettled(); }))
            << "no tray item shown (" << registrations << " registrations, " << itemsRead << " read)\n" << programSaid() << shellSaid();
        // By its path: given a bus name the extension also follows the name, and drops the item
        // when it sees the name appear after reading the item, at each registration on a busy
        // machine.
        auto items = registeredItems();
        EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const std::string& i) { return i.ends_with("@/StatusNotifierItem"); }))
            << "the item registered by its bus name";
        Difference d;
        ASSERT_TRUE(within(patience, [&] {
            d = differenceBetween(before, still(bar));
            return d.count > 20;
        })) << "no icon in the top bar\n" << shellSaid();
        EXPECT_LT(d.right - d.left, 64) << "more than the icon changed on the top bar";
        icon = {short(d.midX()), short(d.midY())};
    }

    // ---- the shell on its bus

    static GDBusMessage* watchCalls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
        auto* self = static_cast<TrayUnderGnomeShell*>(data);
        // Replies to the connection's own calls go on; the calls it watches go no further.
        if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
        {
            std::string member = g_dbus_message_get_member(message) ? g_dbus_message_get_member(message) : "";
            const char* sender = g_dbus_message_get_sender(message);
            GVariant* body = g_dbus_message_get_body(message);
            std::lock_guard lock(self->registrant);
            if (member == "RegisterStatusNotifierItem" && sender) {
                self->programOnTheBus = sender;
                ++self->registrations;
                self->lastRegistrationRead = false;
            }
            const char* asked = nullptr;
            if (member == "GetConnectionUnixProcessID" && body && g_variant_is_of_type(body, G_VARIANT_TYPE("(s)"))) {
                g_variant_get(body, "(&s)", &asked);
                if (asked == self->programOnTheBus) {
                    ++self->itemsRead;
                    self->lastRegistrationRead = true;
                }
            }
        }
        g_object_unref(message);
        return nullptr;
    }
    // The extension has read the item's latest registration and shows it: it drops an item it fails
    // to read (its own race, more likely on a busy machine), which then registers again.
    bool itemSettled() { return registrations > 0 && lastRegistrationRead && !registeredItems().empty(); }

    GVariant* call(const char* name, const char* path, const char* interface, const char* method, GVariant* arguments) {
        return g_dbus_connection_call_sync(connection, name, path, interface, method, arguments, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                           10000, nullptr, nullptr);
    }
    bool hasOwner(const char* name) {
        GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name));
        if (!reply) return false;
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned;
    }
    GVariant* property(const char* name, const char* path, const char* interface, const char* property) {
        GVariant* reply = call(name, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, property));
        if (!reply) return nullptr;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return value;
    }
    std::optional<bool> overviewActive() {
        GVariant* value = property("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "OverviewActive");
        if (!value) return std::nullopt;
        bool active = g_variant_get_boolean(value);
        g_variant_unref(value);
        return active;
    }
    // Asks the shell to show or leave its overview, as a person would with the Activities button;
    // the shell takes the request once it has started.
    void setOverview(bool active) {
        std::string why;
        ASSERT_TRUE(within(patience, [&] {
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
                g_variant_new("(ssv)", "org.gnome.Shell", "OverviewActive", g_variant_new_boolean(active)), nullptr,
                G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr, &error);
            if (error) why = error->message;
            g_clear_error(&error);
            if (reply) g_variant_unref(reply);
            return reply != nullptr;
        })) << "the shell did not take OverviewActive: " << why << "\n" << shellSaid();
    }
    void leaveTheOverview() {
        setOverview(false);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(within(patience, [&] { return overviewActive() == false; })) << "the overview stayed\n" << shellSaid();
    }
    std::vector<std::string> registeredItems() {
        std::vector<std::string> items;
        GVariant* value = property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                   "RegisteredStatusNotifierItems");
        if (!value) return items;
        gsize count = 0;
        const gchar** names = g_variant_get_strv(value, &count);
        for (gsize i = 0; i < count; ++i) items.emplace_back(names[i]);
        g_free(names);
        g_variant_unref(value);
        return items;
    }

    // ---- the screen, the pointer and the keyboard

    // A reading once two in a row agree: the shell has ended what it was animating there.
    Pixels still(const std::function<Pixels()>& read) {
        Pixels before = read();
        within(patience, [&] {
            ::poll(nullptr, 0, 150);
            Pixels now = read();
            bool same = now == before;
            before = std::move(now);
            return same;
        });
        return before;
    }
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(peer, DefaultScreen(peer), x, y, CurrentTime);
        XSync(peer, False);
    }
    void clickAt(int x, int y) {
        moveTo(x, y);
        XTestFakeButtonEvent(peer, 1, True, CurrentTime);
        XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        XSync(peer, False);
    }
    void type(KeySym key) {
        KeyCode code = XKeysymToKeycode(peer, key);
        XTestFakeKeyEvent(peer, code, True, CurrentTime);
        XTestFakeKeyEvent(peer, code, False, CurrentTime);
        XSync(peer, False);
    }
    void restInThePerch() { moveTo(8 + 32, height - 72 + 32); }

    // What the server has told the test so far.
    void drain() {
        XSync(peer, False);
        while (XPending(peer)) {
            XEvent event;
            XNextEvent(peer, &event);
            if (event.type == MapNotify) seen.push_back({MapNotify, event.xmap.window, 0});
            else if ((event.type == EnterNotify || event.type == LeaveNotify) && event.xcrossing.window == perch)
                seen.push_back({event.type, perch, event.xcrossing.mode});
        }
    }

    // ---- the program's popover

    // The popover's window, while it is viewable.
    std::string titleOf(::Window w) {
        Atom name = XInternAtom(peer, "_NET_WM_NAME", False), utf8 = XInternAtom(peer, "UTF8_STRING", False);
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(peer, w, name, 0, 64, False, utf8, &type, &format, &count, &after, &data) == Success && data)
            title.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        return title;
    }
    ::Window popover() {
        drain();
        auto found = programWindows(peer, program, [&](::Window w) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(peer, w, &a) || a.map_state != IsViewable || !a.override_redirect) return false;
            return titleOf(w) == "ORVANE";
        });
        return found.empty() ? 0 : found.front();
    }
    // Since the popover was mapped, another program's grab took the pointer out of the perch and
    // has not let it go: the popover holds the pointer, and the keyboard it grabs with it. The
    // shell's own grabs (its menu, its overview) began before the pointer went into the perch, and
    // end with it back there.
    bool holdsThePointer(::Window w) {
        drain();
        auto mapped = std::find_if(seen.rbegin(), seen.rend(), [&](const Seen& s) { return s.type == MapNotify && s.window == w; });
        if (mapped == seen.rend()) return false;
        bool held = false;
        for (auto it = mapped.base(); it != seen.end(); ++it)
            if (it->window == perch) held = it->type == LeaveNotify && it->mode == NotifyGrab;
        return held;
    }
    // The screen shows the popover's own pixels where it lies, inside its rounded border: it is on
    // top, and drawn at the size it has.
    bool drawnOnTop(::Window w) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(peer, w, &a) || a.map_state != IsViewable || a.width < 64 || a.height < 64) return false;
        const int inset = 16;
        Pixels own = pixelsOf(peer, w, inset, inset, a.width - 2 * inset, a.height - 2 * inset);
        Pixels shown = pixelsOf(peer, DefaultRootWindow(peer), a.x + inset, a.y + inset, a.width - 2 * inset, a.height - 2 * inset);
        if (own.values.empty() || shown.values.size() != own.values.size()) return false;
        long same = 0;
        for (std::size_t i = 0; i < own.values.size(); ++i) same += near(own.values[i], shown.values[i]);
        return same > long(own.values.size()) * 98 / 100;
    }
    // Shown whole at its final size: drawn on top twice in a row at the same geometry.
    bool settledOnTop(::Window w, XRectangle& frame) {
        XWindowAttributes a{};
        if (!drawnOnTop(w) || !XGetWindowAttributes(peer, w, &a)) return false;
        XRectangle now{short(a.x), short(a.y), static_cast<unsigned short>(a.width), static_cast<unsigned short>(a.height)};
        bool same = now.x == frame.x && now.y == frame.y && now.width == frame.width && now.height == frame.height;
        frame = now;
        return same;
    }

    // A click on the icon shows the tray's menu; the pointer then goes to rest in the perch, and
    // the keyboard picks the menu's first row, "Open ORVANE", as a person may pick it.
    void openFromTheTrayMenu() {
        const int left = std::max(0, icon.x - 260), top = 32;
        auto belowTheIcon = [&] { return pixelsOf(peer, DefaultRootWindow(peer), left, top, std::min(width, icon.x + 260) - left, 260); };
        Pixels before = still(belowTheIcon);
        clickAt(icon.x, icon.y);
        ASSERT_TRUE(within(patience, [&] { return differenceBetween(before, still(belowTheIcon)).count > 2000; }))
            << "the click on the icon showed no menu\n" << shellSaid();
        restInThePerch();
        type(XK_Down);
        type(XK_Return);
    }
    // The popover, once it shows and holds the pointer and the keyboard; 0 when it does not.
    ::Window openedPopover() {
        ::Window w = 0;
        within(patience, [&] { return (w = popover()) != 0; });
        if (!w) ADD_FAILURE() << "no popover\n" << programSaid();
        else if (!within(patience, [&] { return holdsThePointer(w); })) ADD_FAILURE() << "the popover never held the pointer\n" << programSaid();
        else return w;
        return 0;
    }
};

} // namespace

// Opened from the tray's menu, the popover closes on each way out a person tries: a click on the
// desktop, Escape, and a click on the tray icon.
TEST_F(TrayUnderGnomeShell, ThePopoverOpenedFromTheTrayMenuClosesOnEachWayOut) {
    struct Way {
        const char* name;
        std::function<void()> take;
    };
    const Way ways[] = {
        {"a click on the desktop", [&] { clickAt(width / 2, height * 3 / 4); }},
        {"Escape", [&] { type(XK_Escape); }},
        {"a click on the tray icon", [&] { clickAt(icon.x, icon.y); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        openFromTheTrayMenu();
        if (HasFatalFailure()) return;
        ::Window w = openedPopover();
        ASSERT_TRUE(w);
        XRectangle frame{};
        EXPECT_TRUE(within(patience, [&] { return settledOnTop(w, frame); })) << "the popover is not drawn on top";
        way.take();
        EXPECT_TRUE(within(patience, [&] { return popover() == 0; })) << way.name << " left the popover open\n" << programSaid();
        ASSERT_EQ(::waitpid(program, nullptr, WNOHANG), 0) << programSaid();
    }
}

// At login GNOME Shell shows its overview over every window (shown here as a person shows it).
// The popover opened from the tray's menu there ends the overview and shows on top, drawn whole, holding the pointer and the
// keyboard: a click on the desktop closes it.
TEST_F(TrayUnderGnomeShell, ThePopoverOpenedOverTheOverviewEndsItAndShowsOnTop) {
    setOverview(true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(within(patience, [&] { return overviewActive() == true; })) << shellSaid();
    openFromTheTrayMenu();
    if (HasFatalFailure()) return;
    ::Window w = openedPopover();
    ASSERT_TRUE(w);
    EXPECT_TRUE(within(patience, [&] { return overviewActive() == false; })) << "the overview stayed\n" << shellSaid();
    XRectangle frame{};
    EXPECT_TRUE(within(patience, [&] { return settledOnTop(w, frame); })) << "the popover is not drawn on top\n" << programSaid();
    clickAt(width / 2, height * 3 / 4);
    EXPECT_TRUE(within(patience, [&] { return popover() == 0; })) << "a click on the desktop left the popover open\n" << programSaid();
}

// At login, over the overview, GNOME's hot key runs the program once more with --quick-focus: the
// running copy ends the overview, as the popover does, and Quick Focus shows.
TEST_F(TrayUnderGnomeShell, QuickFocusAskedForOverTheOverviewEndsIt) {
    setOverview(true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(within(patience, [&] { return overviewActive() == true; })) << shellSaid();
    pid_t asking = spawnWith({programPath().string(), "--quick-focus"}, programEnvironment(), home.log);
    ASSERT_GT(asking, 0);
    auto quickFocusShown = [&] {
        drain();
        return !programWindows(peer, program, [&](::Window w) {
                    XWindowAttributes a{};
                    return XGetWindowAttributes(peer, w, &a) && a.map_state == IsViewable && titleOf(w) == "Quick Focus";
                }).empty();
    };
    EXPECT_TRUE(within(patience, quickFocusShown)) << "no Quick Focus\n" << programSaid();
    EXPECT_TRUE(within(patience, [&] { return overviewActive() == false; })) << "the overview stayed\n" << shellSaid();
    stopProcess(asking);
}

} // namespace tray_under_gnome_shell_test

// The tray icon under Plasma on X11: KWin, Plasma's shell with its default panel, and the
// status notifier watcher of Plasma's daemon, on an X server and a bus of the test's own. Where
// the icon stands is read from the screen, as the shell draws it.

#include "support/OwnXServer.h"
#include "X11Fixture.h"

#include "platform/display/TrayStatusItem.h"
#include "platform/foundation/Paths.h"
#include "support/ChildProcess.h"
#include "support/PrivateBus.h"
#include "support/ProgramWindows.h"
#include "support/TempDirectory.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace plasma_desktop_test {

using namespace orvane::platform;
using namespace orvane::platform::display;
using namespace orvane::testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kwin = "/usr/bin/kwin_x11";
constexpr const char* shell = "/usr/bin/plasmashell";
constexpr const char* daemon = "/usr/bin/kded5";
constexpr const char* activities = "/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd";

// The icon's colour, which nothing else on the desktop shows.
constexpr unsigned long iconColour = 0xff00ff;

std::string shown(const std::optional<Rect>& r) {
    if (!r) return "none";
    std::ostringstream out;
    out << r->x << "," << r->y << " " << r->width << "x" << r->height;
    return out.str();
}

} // namespace

// A Plasma session as its login starts one: the window manager, the activity manager the shell
// loads no desktop without, Plasma's daemon with its status notifier watcher, and the shell, each
// in the test's home and on its bus (a private bus starts nothing on demand).
class PlasmaDesktop : public X11Fixture {
protected:
    std::string serverName() const override { return server.name; }
    void SetUp() override {
        for (const char* program : {kwin, shell, daemon, activities})
            if (::access(program, X_OK) != 0)
                GTEST_SKIP() << program << " is not installed (scripts/setup installs kwin-x11 and plasma-workspace)";
        if (!fs::exists("/usr/share/plasma/shells/org.kde.plasma.desktop"))
            GTEST_SKIP() << "Plasma's desktop layout is not installed (scripts/setup installs plasma-desktop-data)";
        if (server.name.empty()) GTEST_SKIP() << "Xvfb did not start";
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* folder : {"config", "data", "cache", "runtime"}) fs::create_directories(home / folder);
        ::chmod((home / "runtime").c_str(), 0700);
        environment = {{"HOME", home.path()},
                       {"XDG_CONFIG_HOME", home / "config"},
                       {"XDG_DATA_HOME", home / "data"},
                       {"XDG_CACHE_HOME", home / "cache"},
                       {"XDG_RUNTIME_DIR", home / "runtime"},
                       {"XDG_CURRENT_DESKTOP", "KDE"},
                       {"XDG_SESSION_TYPE", "x11"},
                       {"KDE_FULL_SESSION", "true"},
                       {"QT_QPA_PLATFORM", "xcb"},
                       // No compositing on a server without a GPU: the screen shows what is drawn.
                       {"KWIN_COMPOSE", "N"},
                       {"NO_AT_BRIDGE", "1"},
                       {"DISPLAY", server.name}};
        bus = std::make_unique<PrivateBus>(environment);
        ASSERT_FALSE(bus->address().empty()) << "dbus-daemon is needed";
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
        connection = g_dbus_connection_new_for_address_sync(
            bus->address().c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        ASSERT_TRUE(connection);

        // What is waited for on the bus wakes the loop in no way of its own: it looks now and then.
        auto stir = loop.repeating(0.1, [] {});
        start(windowManager, kwin);
        ASSERT_TRUE(spin([&] { return !longsOf(DefaultRootWindow(peer), "_NET_SUPPORTING_WM_CHECK").empty(); }, 60))
            << contentsOf(logs["kwin_x11"]);
        start(activityManager, activities);
        start(kded, daemon);
        // The watcher is a module of the daemon's that it loads when asked, as the shell's tray
        // asks at its start; the daemon takes its name on the bus before it answers there.
        ASSERT_TRUE(spin([&] {
            return owned("org.kde.StatusNotifierWatcher") ||
                   (owned("org.kde.kded5") &&
                    call("org.kde.kded5", "/kded", "org.kde.kded5", "loadModule", g_variant_new("(s)", "statusnotifierwatcher")) &&
                    owned("org.kde.StatusNotifierWatcher"));
        }, 60)) << contentsOf(logs["kded5"]);
        start(plasma, shell, {"--no-respawn"});
        // Up once its default panel holds its system tray.
        ASSERT_TRUE(spin([&] { return evaluate(trayScript).value_or("").find("org.kde.plasma.systemtray") != std::string::npos; }, 90))
            << contentsOf(logs["plasmashell"]);
    }
    void TearDown() override {
        if (monitor) {
            // Closed first: no answer reaches the filter once the fixture is gone.
            g_dbus_connection_close_sync(monitor, nullptr, nullptr);
            g_object_unref(monitor);
        }
        item.reset();
        X11Fixture::TearDown();
        stopProcess(plasma);
        stopProcess(kded);
        stopProcess(activityManager);
        stopProcess(windowManager);
        if (connection) g_object_unref(connection);
        bus.reset();
    }

    void start(pid_t& pid, const char* program, std::vector<std::string> arguments = {}) {
        std::string name = fs::path(program).filename();
        logs[name] = newLogFile(name);
        arguments.insert(arguments.begin(), program);
        pid = spawnWith(arguments, environment, logs[name]);
        ASSERT_GT(pid, 0) << program;
    }
    bool owned(const char* name) {
        if (GVariant* reply = callAndAnswer("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                                            g_variant_new("(s)", name))) {
            gboolean owner = FALSE;
            g_variant_get(reply, "(b)", &owner);
            g_variant_unref(reply);
            return owner == TRUE;
        }
        return false;
    }
    GVariant* callAndAnswer(const char* name, const char* path, const char* interface, const char* method, GVariant* arguments) {
        return g_dbus_connection_call_sync(connection, name, path, interface, method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                           20000, nullptr, nullptr);
    }
    bool call(const char* name, const char* path, const char* interface, const char* method, GVariant* arguments) {
        GVariant* reply = callAndAnswer(name, path, interface, method, arguments);
        if (reply) g_variant_unref(reply);
        return reply != nullptr;
    }
    // What a script of the shell's printed; none when the shell did not run it.
    std::optional<std::string> evaluate(const std::string& script) {
        GVariant* reply = callAndAnswer("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript",
                                        g_variant_new("(s)", script.c_str()));
        if (!reply) return std::nullopt;
        const gchar* printed = nullptr;
        g_variant_get(reply, "(&s)", &printed);
        std::string out = printed ? printed : "";
        g_variant_unref(reply);
        return out;
    }
    std::string ownerOf(const std::string& name) {
        std::string owner;
        if (GVariant* reply = callAndAnswer("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                                            g_variant_new("(s)", name.c_str()))) {
            const gchar* unique = nullptr;
            g_variant_get(reply, "(&s)", &unique);
            owner = unique ? unique : "";
            g_variant_unref(reply);
        }
        return owner;
    }
    // Every answer the shell sends from now on is kept, with whom it went to, as the bus shows it.
    void watchTheShellsAnswers() {
        std::string shellOnBus = ownerOf("org.kde.plasmashell");
        ASSERT_FALSE(shellOnBus.empty());
        monitor = g_dbus_connection_new_for_address_sync(
            bus->address().c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION), nullptr,
            nullptr, nullptr);
        ASSERT_TRUE(monitor);
        g_dbus_connection_add_filter(monitor, keepAnswer, this, nullptr);
        std::string rule = "type='method_return',sender='" + shellOnBus + "'";
        const char* rules[] = {rule.c_str(), nullptr};
        GVariant* becameMonitor =
            g_dbus_connection_call_sync(monitor, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
                                        "BecomeMonitor", g_variant_new("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        ASSERT_TRUE(becameMonitor) << "the bus lets nobody watch its messages";
        g_variant_unref(becameMonitor);
    }
    static GDBusMessage* keepAnswer(GDBusConnection* connection, GDBusMessage* message, gboolean incoming, gpointer data) {
        const char* destination = g_dbus_message_get_destination(message);
        const char* own = g_dbus_connection_get_unique_name(connection);
        // Answers to the monitor's own call go on.
        if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_RETURN || !destination ||
            (own && std::string(own) == destination))
            return message;
        auto* self = static_cast<PlasmaDesktop*>(data);
        GVariant* body = g_dbus_message_get_body(message);
        gchar* printed = body ? g_variant_print(body, FALSE) : nullptr;
        {
            std::lock_guard lock(self->answersMutex);
            self->answers.emplace_back(destination, printed ? printed : "");
        }
        g_free(printed);
        g_object_unref(message);
        return nullptr;
    }
    bool shellAnswered(const std::string& destination, const std::string& saying) {
        std::lock_guard lock(answersMutex);
        return std::any_of(answers.begin(), answers.end(),
                           [&](const auto& a) { return a.first == destination && a.second.find(saying) != std::string::npos; });
    }
    static constexpr const char* trayScript =
        R"(panels().forEach(function (p) { p.widgets().forEach(function (w) { print(w.type + "\n"); }); });)";

    // The program's icon, one colour all over, docked in the shell's tray as a status notifier item.
    void dockTheIcon() {
        host->setSessionBusAddress(bus->address());
        item = host->createStatusItem();
        item->setPainter([](cairo_t* cr, Size, Color) {
            cairo_set_source_rgb(cr, 1, 0, 1);
            cairo_paint(cr);
        });
        item->setAccessibilityLabel("ORVANE");
        auto* tray = dynamic_cast<TrayStatusItem*>(item.get());
        ASSERT_TRUE(tray);
        ASSERT_TRUE(spin([&] { return tray->notifierItem().isDocked(); }, 30)) << contentsOf(logs["plasmashell"]);
    }
    // Where the screen shows the icon, in screen space: the box around its pixels.
    std::optional<Rect> iconOnScreen() {
        int width = DisplayWidth(peer, DefaultScreen(peer)), height = DisplayHeight(peer, DefaultScreen(peer));
        XImage* image = XGetImage(peer, DefaultRootWindow(peer), 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        int x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((XGetPixel(image, x, y) & 0xffffff) == iconColour) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        XDestroyImage(image);
        // Smaller than the smallest icon a panel draws: not the icon, or not all of it yet.
        if (x1 - x0 < 8 || y1 - y0 < 8) return std::nullopt;
        return Rect{double(x0), double(height - y1 - 1), double(x1 - x0 + 1), double(y1 - y0 + 1)};
    }

    OwnXServer server{1280, 800};
    TempDirectory home;
    std::map<std::string, std::string> environment;
    std::unique_ptr<PrivateBus> bus;
    GDBusConnection* connection = nullptr;
    std::map<std::string, fs::path> logs;
    pid_t windowManager = -1, activityManager = -1, kded = -1, plasma = -1;
    std::unique_ptr<StatusItem> item;
    GDBusConnection* monitor = nullptr;
    std::mutex answersMutex;
    std::vector<std::pair<std::string, std::string>> answers;
};

// Plasma's panels tell no icon's place before it is clicked (a click carries its point), so a
// popup the program opens itself, as at the end of the first run, has only the icon's frame to
// go by. That frame is the system tray the icon stands in, wherever the panel is moved to: along
// each edge, shortened to the middle of one, and floating. A click on the icon then narrows it to
// the click's point.
TEST_F(PlasmaDesktop, TheIconsFrameIsTheTrayItStandsInWhereverThePanelIs) {
    dockTheIcon();
    if (HasFatalFailure()) return;
    struct Case {
        const char* panel;
        const char* script;
    };
    const Case cases[] = {
        {"along the bottom, as it comes", ""},
        {"along the top", R"(panels()[0].location = "top";)"},
        {"along the left edge", R"(panels()[0].location = "left";)"},
        {"along the right edge", R"(panels()[0].location = "right";)"},
        {"in the middle of the top, 700 pixels long",
         R"(var p = panels()[0]; p.location = "top"; p.alignment = "center"; p.minimumLength = 700; p.maximumLength = 700;)"},
    };
    // The icon where the panel now draws it, and its frame once the shell tells of the tray
    // there: each read of the frame asks the shell again.
    auto frameHoldsTheIcon = [&](const std::string& panel) {
        std::optional<Rect> icon, frame;
        bool look = true;
        auto again = loop.repeating(0.2, [&] { look = true; });
        bool found = spin([&] {
            if (!std::exchange(look, false)) return false;
            icon = iconOnScreen();
            frame = item->frame();
            return icon && frame && frame->contains({icon->midX(), icon->midY()});
        }, 60);
        screenshot(DefaultRootWindow(peer), "plasma-tray-" + panel);
        ASSERT_TRUE(found) << "the icon at " << shown(icon) << ", its frame " << shown(frame);
        // The tray, not the whole panel.
        EXPECT_LT(std::max(frame->width, frame->height), 300) << shown(frame);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        ASSERT_TRUE(evaluate(c.script)) << contentsOf(logs["plasmashell"]);
        frameHoldsTheIcon(c.panel);
        if (HasFatalFailure()) return;
    }

    // A floating panel, as the shell reads its setting when it starts: the panel's window is
    // thicker than the panel, with room around it.
    auto id = evaluate("print(panels()[0].id);");
    ASSERT_TRUE(id && !id->empty());
    stopProcess(plasma);
    std::ofstream(home / "config" / "plasmashellrc", std::ios::app) << "\n[PlasmaViews][Panel " << *id << "]\nfloating=1\n";
    start(plasma, shell, {"--no-respawn"});
    auto stir = loop.repeating(0.1, [] {});
    ASSERT_TRUE(spin([&] { return evaluate(trayScript).value_or("").find("org.kde.plasma.systemtray") != std::string::npos; }, 90))
        << contentsOf(logs["plasmashell"]);
    for (const auto& c : {Case{"floating along the bottom", R"(panels()[0].location = "bottom";)"},
                          Case{"floating in the middle of the top",
                               R"(var p = panels()[0]; p.location = "top"; p.alignment = "center"; p.minimumLength = 700; p.maximumLength = 700;)"}}) {
        SCOPED_TRACE(c.panel);
        ASSERT_TRUE(evaluate(c.script)) << contentsOf(logs["plasmashell"]);
        frameHoldsTheIcon(c.panel);
        if (HasFatalFailure()) return;
    }

    // A click on the icon: the shell's point for it.
    std::vector<StatusClick> clicks;
    auto sub = item->clicked.connect([&](const StatusClick& c) { clicks.push_back(c); });
    auto icon = iconOnScreen();
    ASSERT_TRUE(icon);
    int height = DisplayHeight(peer, DefaultScreen(peer));
    click(int(icon->midX()), height - int(icon->midY()));
    ASSERT_TRUE(spin([&] { return !clicks.empty(); }, 30));
    auto frame = item->frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, clicks.front().iconFrame);
    EXPECT_TRUE(icon->contains({frame->midX(), frame->midY()})) << "clicked the icon at " << shown(icon) << ", its frame " << shown(frame);
}

namespace {

// The id of the row titled `label` in a menu layout as com.canonical.dbusmenu gives it
// ((ia{sv}av): an id, properties, children), or -1.
int menuRow(GVariant* layout, const std::string& label) {
    gint32 id = -1;
    GVariant* properties = nullptr;
    GVariant* children = nullptr;
    g_variant_get(layout, "(i@a{sv}@av)", &id, &properties, &children);
    const gchar* title = nullptr;
    bool found = g_variant_lookup(properties, "label", "&s", &title) && label == title;
    g_variant_unref(properties);
    GVariantIter iter;
    g_variant_iter_init(&iter, children);
    GVariant* child = nullptr;
    while (!found && (child = g_variant_iter_next_value(&iter))) {
        GVariant* inner = g_variant_get_variant(child);
        int row = menuRow(inner, label);
        g_variant_unref(inner);
        g_variant_unref(child);
        if (row >= 0) {
            id = row;
            found = true;
        }
    }
    g_variant_unref(children);
    return found ? id : -1;
}

} // namespace

// The whole program, its first run under way, in the same session: "Open ORVANE", chosen from the
// icon's menu that the shell draws itself, opens the popover with no click to go by, above the
// tray along the bottom, by the icon, not at the screen's other end.
TEST_F(PlasmaDesktop, ThePopoverOpenedFromTheIconsMenuOpensByTheIcon) {
    // Beside the program's icon, one the screen shows where it is.
    dockTheIcon();
    if (HasFatalFailure()) return;
    // How wide the shell's tray is, in its pixels (0 while it tells none).
    auto trayWidth = [&] {
        auto printed = evaluate(R"(panels().forEach(function (p) { p.widgets().forEach(function (w) {
            if (w.type == "org.kde.plasma.systemtray") print(w.geometry.width); }); });)");
        return printed ? std::atof(printed->c_str()) : 0.0;
    };
    auto stir = loop.repeating(0.1, [] {});
    double widthBefore = 0;
    ASSERT_TRUE(spin([&] { return (widthBefore = trayWidth()) > 0 && iconOnScreen(); }, 30));
    watchTheShellsAnswers();
    if (HasFatalFailure()) return;
    const fs::path program = orvane::platform::paths::executablePath().parent_path().parent_path() / "bin" / "orvane";
    ASSERT_TRUE(fs::exists(program)) << program;
    TempDirectory programHome;
    auto environmentOfProgram = environment;
    for (const char* folder : {"config", "data", "cache", "runtime"}) fs::create_directories(programHome / folder);
    ::chmod((programHome / "runtime").c_str(), 0700);
    environmentOfProgram["HOME"] = programHome.path();
    environmentOfProgram["XDG_CONFIG_HOME"] = programHome / "config";
    environmentOfProgram["XDG_DATA_HOME"] = programHome / "data";
    environmentOfProgram["XDG_CACHE_HOME"] = programHome / "cache";
    environmentOfProgram["XDG_RUNTIME_DIR"] = programHome / "runtime";
    logs["orvane"] = newLogFile("orvane");
    pid_t running = spawnWith({program.string()}, environmentOfProgram, logs["orvane"]);
    StopWhenDone stop{running};
    ASSERT_GT(running, 0);

    // Its icon, registered with the watcher under the program's own name.
    const std::string service = "org.kde.StatusNotifierItem-" + std::to_string(running) + "-";
    ASSERT_TRUE(spin([&] {
        GVariant* reply = callAndAnswer("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties",
                                        "Get", g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"));
        if (!reply) return false;
        gchar* printed = g_variant_print(reply, FALSE);
        bool registered = std::string(printed).find(service) != std::string::npos;
        g_free(printed);
        g_variant_unref(reply);
        return registered;
    }, 90)) << contentsOf(logs["orvane"]);
    const std::string name = service + "1";
    int row = -1;
    ASSERT_TRUE(spin([&] {
        GVariant* reply = callAndAnswer(name.c_str(), "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                        g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        if (!reply) return false;
        GVariant* layout = g_variant_get_child_value(reply, 1);
        row = menuRow(layout, "Open ORVANE");
        g_variant_unref(layout);
        g_variant_unref(reply);
        return row >= 0;
    }, 30)) << contentsOf(logs["orvane"]);
    // The shell laid out the program's icon, and told the program where its tray is: a person
    // chooses from the icon's menu once the icon shows, and the shell answers the program as soon
    // as the watcher took its icon, but on a busy machine the two may come in either order.
    ASSERT_TRUE(spin([&] { return trayWidth() > widthBefore; }, 30)) << contentsOf(logs["plasmashell"]);
    std::string programOnBus = ownerOf(name);
    ASSERT_FALSE(programOnBus.empty());
    ASSERT_TRUE(spin([&] { return shellAnswered(programOnBus, " bottom "); }, 30)) << "the shell never told the program of its tray";
    auto icon = iconOnScreen();
    ASSERT_TRUE(icon);

    // Chosen as the shell's menu reports it.
    ASSERT_TRUE(call(name.c_str(), "/MenuBar", "com.canonical.dbusmenu", "Event",
                     g_variant_new("(isvu)", row, "clicked", g_variant_new_int32(0), 0u)));
    std::optional<XWindowAttributes> popover;
    int x = 0, y = 0;
    ASSERT_TRUE(spin([&] {
        for (::Window w : programWindows(peer, running)) {
            char* title = nullptr;
            bool named = XFetchName(peer, w, &title) && title && std::string(title) == "ORVANE";
            if (title) XFree(title);
            XWindowAttributes a{};
            if (!named || !XGetWindowAttributes(peer, w, &a) || a.map_state != IsViewable || !a.override_redirect) continue;
            ::Window child = 0;
            XTranslateCoordinates(peer, w, DefaultRootWindow(peer), 0, 0, &x, &y, &child);
            popover = a;
            return true;
        }
        return false;
    }, 60)) << contentsOf(logs["orvane"]);
    // Drawn, where the desktop shows nothing else (black) below the first run's window.
    int cornerX = x + 12, cornerY = y + popover->height - 12;
    EXPECT_TRUE(spin([&] { return pixelAt(DefaultRootWindow(peer), cornerX, cornerY) != 0; }, 30)) << "the popover was never drawn";
    screenshot(DefaultRootWindow(peer), "plasma-popover-from-the-menu");
    // Over the tray (the icons beside each other there), and right above the panel.
    int height = DisplayHeight(peer, DefaultScreen(peer));
    double iconX = icon->midX(), panelTop = height - icon->maxY() - 8;
    EXPECT_TRUE(x <= iconX && iconX < x + popover->width) << "the popover spans " << x << " to " << x + popover->width
                                                            << ", the tray's icons are about " << iconX;
    EXPECT_NEAR(y + popover->height, panelTop, 16) << "the popover ends at " << y + popover->height;
}

} // namespace plasma_desktop_test

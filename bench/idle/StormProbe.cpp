// What storms of the desktop's settings cost the program. Starts the program of this build for the
// first time (the appearance set to match the system) on a private X server and session bus, on which a stand-in
// of the desktop portal answers its questions about the colour scheme. After settling, it reads
// the program's share of a core over 10 s (unless given) of each:
//   - quiet: nothing changes;
//   - XSETTINGS every millisecond: a settings manager of the probe's own changes the theme's name
//     (light, dark) a thousand times a second;
//   - XSETTINGS unpaced: the same as fast as the server takes it;
//   - portal flips: the portal's SettingChanged signal for the colour scheme, flipping, as fast as
//     the bus takes it;
// and, after each storm, whether the program's window shows the storm's last word within 5 s.
//
// Target: each storm at most a few percent of a core above quiet; once an apply is due, a signal
// costs no more than noting it. Run by hand in Release (scripts/bench storm_probe, or
// build/bench/storm_probe 20 for 20 s a storm); not a test.

#include "ProgramUnderProbe.h"
#include "XSettingsManager.h"

#include <X11/Xutil.h>
#include <gio/gio.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace orvane;
using namespace orvane::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto settle = std::chrono::seconds(30);
constexpr char portalName[] = "org.freedesktop.portal.Desktop";
constexpr char portalPath[] = "/org/freedesktop/portal/desktop";
constexpr char settingsInterface[] = "org.freedesktop.portal.Settings";

// The portal's Settings interface, as far as the colour scheme goes: it answers with `scheme` and
// sends its signal when asked to.
struct StandInPortal {
    GDBusConnection* bus = nullptr;
    // No preference: the theme's name decides, until the flips.
    std::atomic<unsigned> scheme{0};
    // Answers the program's questions: the main context the object is registered in, iterated.
    std::atomic<bool> answering{true};
    std::thread answers;
    guint object = 0;

    explicit StandInPortal(const std::string& address) {
        bus = g_dbus_connection_new_for_address_sync(
            address.c_str(), GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!bus) return;
        static const char xml[] = R"(<node><interface name="org.freedesktop.portal.Settings">
            <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
            <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
            <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal></interface></node>)";
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer data) {
                const char *ns = nullptr, *key = nullptr;
                g_variant_get(parameters, "(&s&s)", &ns, &key);
                if (std::string(ns) != "org.freedesktop.appearance" || std::string(key) != "color-scheme") {
                    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "no such setting");
                    return;
                }
                GVariant* value = g_variant_new_uint32(static_cast<StandInPortal*>(data)->scheme.load());
                // Read boxes the value once more than ReadOne.
                if (std::string(method) == "Read") value = g_variant_new_variant(value);
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
            },
            nullptr, nullptr, {}};
        object = g_dbus_connection_register_object(bus, portalPath, info->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(info);
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                      "RequestName", g_variant_new("(su)", portalName, 4u), G_VARIANT_TYPE("(u)"),
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
        answers = std::thread([this] {
            while (answering) g_main_context_iteration(nullptr, TRUE);
        });
    }
    ~StandInPortal() {
        if (!bus) return;
        answering = false;
        g_main_context_wakeup(nullptr);
        answers.join();
        if (object) g_dbus_connection_unregister_object(bus, object);
        g_object_unref(bus);
    }
    void emit(unsigned value) {
        scheme = value;
        g_dbus_connection_emit_signal(bus, nullptr, portalPath, settingsInterface, "SettingChanged",
                                      g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(value)),
                                      nullptr);
    }
    void flush() { g_dbus_connection_flush_sync(bus, nullptr, nullptr); }
};

// The brightness of the program's first-run window, from the middle of its right edge (its
// background there): light or dark; none while it is not shown.
std::optional<bool> lightShown(Display* display, pid_t pid) {
    for (::Window w : testing::programWindows(display, pid)) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) continue;
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* name = nullptr;
        bool welcome = XGetWindowProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False), 0, 64, False,
                                          XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &name) == Success &&
                       name && std::string(reinterpret_cast<char*>(name), count) == "Welcome to ORVANE";
        if (name) XFree(name);
        if (!welcome) continue;
        XImage* image = XGetImage(display, w, a.width - 20, a.height / 2, 1, 1, AllPlanes, ZPixmap);
        if (!image) continue;
        unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 3 * 128;
    }
    return std::nullopt;
}

// Whether the window comes to show `light` within 5 s, and how long it took.
std::string settlesOn(Display* display, pid_t pid, bool light) {
    auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(5)) {
        takePendingEvents(display);
        if (lightShown(display, pid) == light) {
            char text[64];
            std::snprintf(text, sizeof text, "shown after %.2f s", std::chrono::duration<double>(Clock::now() - start).count());
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "NOT SHOWN within 5 s";
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    // A first start: its first-run window shows what the appearance is.
    Home home;
    {
        platform::UserDefaults defaults(home.config / "Kestrune" / "defaults.json");
        defaults.set("appearance.theme", std::string("system"));
    }
    PrivateDesktop desktop(home, false);
    if (!desktop.started()) {
        std::fprintf(stderr, "Xvfb or dbus-daemon did not start\n");
        return 1;
    }
    StandInPortal portal(desktop.busAddress);
    Display* display = XOpenDisplay(desktop.display.c_str());
    if (!portal.bus || !display) {
        std::fprintf(stderr, "no connection to the private bus or server\n");
        return 1;
    }
    auto variables = home.variables();
    variables["DISPLAY"] = desktop.display;
    variables["DBUS_SESSION_BUS_ADDRESS"] = desktop.busAddress;
    fs::path program = platform::paths::executablePath().parent_path().parent_path() / "bin" / "orvane";
    pid_t pid = testing::spawnWith({program.string()}, variables, home.root / "orvane.log");
    std::this_thread::sleep_for(settle);

    auto share = [&](const std::function<void()>& storm) {
        std::atomic<bool> going{true};
        std::thread stormer([&] {
            while (going) storm();
        });
        double before = cpuSeconds(pid);
        auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        double used = cpuSeconds(pid) - before;
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        going = false;
        stormer.join();
        return 100 * used / elapsed;
    };

    std::printf("storm probe: %.0f s a storm\n", seconds);
    std::printf("  quiet                      %6.2f %% of a core\n", share([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }));
    for (bool paced : {true, false}) {
        Display* other = XOpenDisplay(desktop.display.c_str());
        int changes = 0;
        double used;
        {
            testing::XSettingsManager manager(other);
            used = share([&] {
                manager.publishTheme(++changes % 2 ? "Storm-dark" : "Storm");
                if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            // Its last word: a light theme.
            manager.publishTheme("Storm");
            XSync(other, False);
            std::printf("  XSETTINGS %-16s %6.2f %% of a core (%d changes); the last one %s\n", paced ? "every 1 ms" : "unpaced", used,
                        changes, settlesOn(display, pid, true).c_str());
        }
        XCloseDisplay(other);
    }
    int flips = 0;
    double used = share([&] {
        for (int i = 0; i < 100; ++i) portal.emit(++flips % 2);
        portal.flush();
    });
    portal.emit(1);  // its last word: dark
    portal.flush();
    std::printf("  portal flips               %6.2f %% of a core (%d signals); the last one %s\n", used, flips,
                settlesOn(display, pid, false).c_str());

    stop(pid);
    XCloseDisplay(display);
    return 0;
}

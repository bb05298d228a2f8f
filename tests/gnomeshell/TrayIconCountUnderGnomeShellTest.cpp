// How many icons the program shows in GNOME Shell's top bar, where the shell's AppIndicator
// extension is both a StatusNotifierItem watcher and an XEmbed tray: the program started with the
// shell, before the extension is up, on a machine kept busy, and started again five times, the
// first time with the shell too busy to answer its registration for seconds (as a shell still
// starting answers on a machine loaded 70 deep). Each time the icons are counted once the program
// has taken the extension's answer to its last registration: the items of the program the
// extension shows, and the program's XEmbed icons.

#include "support/BusMonitor.h"
#include "support/ChildProcess.h"
#include "support/GnomeShellOnX11.h"
#include "support/OwnXServer.h"
#include "support/ProgramHome.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

// After the rest: Xlib's macros (None, Bool) would break them.
#include "ShellWaits.h"
#include "support/ProgramWindows.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tray_icon_count_under_gnome_shell_test {

using namespace orvane::testing;
namespace fs = std::filesystem;

namespace {

constexpr double patience = shellPatience;

std::string whyNoShell() {
    if (::access("/usr/bin/gnome-shell", X_OK) != 0) return "GNOME Shell is not installed (scripts/setup installs gnome-shell)";
    if (!fs::exists("/usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com/metadata.json"))
        return "GNOME Shell's AppIndicator extension is not installed (scripts/setup installs gnome-shell-extension-appindicator)";
    return {};
}

// The program's registrations with the watcher and the answers to them, as the bus passes them.
class RegistrationsOnTheBus {
public:
    explicit RegistrationsOnTheBus(const std::string& address)
        : monitor_(address,
                   {"type='method_call',interface='org.kde.StatusNotifierWatcher',member='RegisterStatusNotifierItem'", "type='method_return'",
                    "type='error'"},
                   [this](GDBusMessage* message) { seen(message); }) {}
    bool watching() const { return monitor_.watching(); }
    // The connection of the program's latest registration, once the watcher has answered it;
    // empty before.
    std::string answered() {
        std::lock_guard lock(mutex_);
        return lastAnswered_ ? lastCaller_ : std::string();
    }
    // Stops `pid` the moment the next registration passes, as a busy machine keeps a process
    // from its turn; whether it has been stopped.
    void stopOnNextCall(pid_t pid) { stopOnCall_ = pid; }
    bool stopped() const { return stopped_; }
    // Forgets the registrations seen so far (the program is started again).
    void forget() {
        std::lock_guard lock(mutex_);
        lastCaller_.clear();
        lastSerial_ = 0;
        lastAnswered_ = false;
    }

private:
    // On the monitor's own thread.
    void seen(GDBusMessage* message) {
        std::lock_guard lock(mutex_);
        const char* sender = g_dbus_message_get_sender(message);
        const char* destination = g_dbus_message_get_destination(message);
        if (g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            if (pid_t pid = stopOnCall_.exchange(0); pid > 0) {
                ::kill(pid, SIGSTOP);
                stopped_ = true;
            }
            lastCaller_ = sender ? sender : "";
            lastSerial_ = g_dbus_message_get_serial(message);
            lastAnswered_ = false;
        } else if (destination && lastCaller_ == destination && g_dbus_message_get_reply_serial(message) == lastSerial_) {
            lastAnswered_ = true;
        }
    }

    std::mutex mutex_;
    std::string lastCaller_;
    std::uint32_t lastSerial_ = 0;
    bool lastAnswered_ = false;
    std::atomic<pid_t> stopOnCall_{0};
    std::atomic<bool> stopped_{false};
    BusMonitor monitor_;  // last: it stops watching before the state above goes
};

struct TrayIconCountUnderGnomeShell : ::testing::Test {
    std::unique_ptr<OwnXServer> xvfb;
    GnomeShellOnX11 shell;
    ProgramHome home;
    std::vector<pid_t> spinners;
    std::unique_ptr<RegistrationsOnTheBus> registrations;
    GDBusConnection* connection = nullptr;
    Display* peer = nullptr;
    pid_t program = -1;

    void SetUp() override {
        if (auto why = whyNoShell(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(fs::exists(programPath())) << programPath();
        xvfb = std::make_unique<OwnXServer>();
        if (xvfb->name.empty()) GTEST_SKIP() << "Xvfb did not start";
        peer = XOpenDisplay(xvfb->name.c_str());
        ASSERT_TRUE(peer);
        XSetErrorHandler(ignoreErrors);
        home.completeFirstRun();
    }
    void TearDown() override {
        if (shell.pid > 0) ::kill(shell.pid, SIGCONT);
        if (program > 0) stopProcess(program);
        for (pid_t& spinner : spinners) stopProcess(spinner, SIGKILL);
        registrations.reset();
        if (connection) g_object_unref(connection);
        shell.stop();
        if (peer) XCloseDisplay(peer);
    }
    std::string said() { return "the program said:\n" + contentsOf(home.log) + "\n" + shell.said(); }

    void startProgram() {
        auto environment = home.environment(xvfb->name, shell.bus->address());
        environment["XDG_CURRENT_DESKTOP"] = "GNOME";
        program = spawnWith({programPath().string()}, environment, home.log);
        ASSERT_GT(program, 0);
    }
    void connect() {
        connection = g_dbus_connection_new_for_address_sync(
            shell.bus->address().c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION), nullptr, nullptr,
            nullptr);
        ASSERT_TRUE(connection);
        registrations = std::make_unique<RegistrationsOnTheBus>(shell.bus->address());
        ASSERT_TRUE(registrations->watching()) << "the bus lets nobody watch its calls";
    }
    GVariant* call(const char* name, const char* path, const char* interface, const char* method, GVariant* arguments) {
        return g_dbus_connection_call_sync(connection, name, path, interface, method, arguments, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 20000,
                                           nullptr, nullptr);
    }
    // The items of the program's connection the extension shows.
    int itemsShown(const std::string& programOnTheBus) {
        GVariant* reply = call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"));
        if (!reply) return 0;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        gsize count = 0;
        const gchar** names = g_variant_get_strv(value, &count);
        const std::string byName = "org.kde.StatusNotifierItem-" + std::to_string(program) + "-";
        int shown = 0;
        for (gsize i = 0; i < count; ++i) {
            std::string item = names[i];
            shown += item.starts_with(programOnTheBus + "@") || item.starts_with(programOnTheBus + "/") || item.starts_with(byName);
        }
        g_free(names);
        g_variant_unref(value);
        g_variant_unref(reply);
        return shown;
    }
    // The program's XEmbed icons: its windows that say they embed.
    int xembedIcons() {
        Atom info = XInternAtom(peer, "_XEMBED_INFO", False);
        return int(programWindows(peer, program, [&](::Window w) { return firstValue(peer, w, info, info).has_value(); }).size());
    }
    // The program has taken in all that reached it before now: its item answers a question (its
    // bus thread has handled the watcher's answer, which came first, and handed it to the main
    // loop), and then the main loop ends a round trip of the X server's, twice.
    bool caughtUp(const std::string& programOnTheBus) {
        GVariant* id = call(programOnTheBus.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Id"));
        if (!id) return false;
        g_variant_unref(id);
        for (int round = 0; round < 2; ++round)
            if (!answersPing()) return false;
        return true;
    }
    // A _NET_WM_PING to a window of the program's, which the main loop answers on the root window.
    bool answersPing() {
        auto windows = programWindows(peer, program, [&](::Window w) {
            XWindowAttributes a{};
            return XGetWindowAttributes(peer, w, &a) && !a.override_redirect;
        });
        if (windows.empty()) return false;
        ::Window root = DefaultRootWindow(peer), pinged = windows.front();
        XSelectInput(peer, root, SubstructureNotifyMask);
        static long token = 0;
        long sent = ++token;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = pinged;
        e.xclient.message_type = XInternAtom(peer, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(peer, "_NET_WM_PING", False));
        e.xclient.data.l[1] = sent;
        e.xclient.data.l[2] = static_cast<long>(pinged);
        XSendEvent(peer, pinged, False, NoEventMask, &e);
        XSync(peer, False);
        return within(patience, [&] {
            while (XPending(peer)) {
                XEvent r;
                XNextEvent(peer, &r);
                if (r.type == ClientMessage && r.xclient.window == root && r.xclient.data.l[1] == sent) return true;
            }
            return false;
        });
    }
    // The icons once the program has the watcher's answer to its latest registration: the items
    // the extension shows, and the XEmbed icons.
    std::pair<int, int> iconsOnceSettled() {
        std::string programOnTheBus;
        if (!within(patience * 2, [&] { return !(programOnTheBus = registrations->answered()).empty(); })) {
            ADD_FAILURE() << "the extension answered no registration\n" << said();
            return {-1, -1};
        }
        if (!within(patience, [&] { return caughtUp(programOnTheBus); })) ADD_FAILURE() << "the program did not catch up\n" << said();
        return {itemsShown(programOnTheBus), xembedIcons()};
    }
};

} // namespace

TEST_F(TrayIconCountUnderGnomeShell, OneIconWhenStartedWithTheShellOnABusyMachineAndAfterEachRestart) {
    // About twenty processes that never rest, at the lowest priority, as a machine loaded 20 deep.
    for (int i = 0; i < 20; ++i) spinners.push_back(spawnWith({"nice", "-n", "19", "sh", "-c", "while :; do :; done"}, {}, home.home / "busy.log"));
    ASSERT_EQ(shell.start(xvfb->name, "enabled-extensions=['ubuntu-appindicators@ubuntu.com']\n"), "");
    // As a session starts its programs: the shell and the program together, the extension's
    // watcher and tray a while later.
    startProgram();
    connect();
    if (HasFatalFailure()) return;
    for (int start = 0; start < 6; ++start) {
        SCOPED_TRACE(start == 0 ? std::string("started with the shell") : "restart " + std::to_string(start));
        if (start == 1) {
            // The shell held from its turn for eight seconds as the registration reaches it: longer
            // than any wait for an answer a program might set itself.
            ASSERT_TRUE(within(patience, [&] { return registrations->stopped(); })) << "no registration\n" << said();
            within(8, [] { return false; });
            ::kill(shell.pid, SIGCONT);
        }
        auto [items, xembed] = iconsOnceSettled();
        std::printf("[ icons   ] %s: %d item(s) in the top bar, %d XEmbed icon(s)\n", start == 0 ? "with the shell" : ("restart " + std::to_string(start)).c_str(),
                    items, xembed);
        EXPECT_EQ(items + xembed, 1) << items << " item(s) shown, " << xembed << " XEmbed icon(s)\n" << said();
        if (HasFailure()) return;
        stopProcess(program);
        registrations->forget();
        if (start == 0) registrations->stopOnNextCall(shell.pid);
        startProgram();
    }
}

} // namespace tray_icon_count_under_gnome_shell_test

#pragma once

// The built program's icons in a desktop's trays, counted from outside as a person would count
// them: the items of the program's that the desktop's StatusNotifierItem watcher holds (its host
// shows them), and the program's XEmbed icons (its windows that say they embed). Windows go away
// while they are looked at: the test program ignores X errors about them.

#include "support/BusMonitor.h"
#include "support/ChildProcess.h"
#include "support/ProgramHome.h"
#include "support/ProgramWindows.h"
#include "support/Within.h"

#include <X11/Xlib.h>
#include <gio/gio.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace orvane::testing {

class ProgramTrayIcons {
public:
    // The program started in `home` on `display`, its session bus at `bus`, with `variables`
    // beside the home's (the desktop's name).
    ProgramTrayIcons(ProgramHome& home, const std::string& display, const std::string& bus, std::map<std::string, std::string> variables)
        : home_(home), variables_(std::move(variables)) {
        variables_.merge(home.environment(display, bus));
        connection_ = g_dbus_connection_new_for_address_sync(
            bus.c_str(), GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        peer_ = XOpenDisplay(display.c_str());
        monitor_ = std::make_unique<BusMonitor>(
            bus,
            std::vector<std::string>{"type='method_call',interface='org.kde.StatusNotifierWatcher',member='RegisterStatusNotifierItem'",
                                     "type='method_return'", "type='error'"},
            [this](GDBusMessage* message) { seen(message); });
    }
    ~ProgramTrayIcons() {
        stop();
        monitor_.reset();
        if (connection_) g_object_unref(connection_);
        if (peer_) XCloseDisplay(peer_);
    }
    ProgramTrayIcons(const ProgramTrayIcons&) = delete;
    ProgramTrayIcons& operator=(const ProgramTrayIcons&) = delete;
    // Whether the bus lets the test watch the program's registrations, and the display is open.
    bool ready() const { return connection_ && peer_ && monitor_->watching(); }

    void start() {
        {
            std::lock_guard lock(mutex_);
            latest_.clear();
        }
        pid_ = spawnWith({programPath().string()}, variables_, home_.log);
    }
    void stop() { stopProcess(pid_); }
    std::string said() const { return "the program said:\n" + contentsOf(home_.log); }

    struct Icons {
        int items = -1, xembed = -1;
        int total() const { return items + xembed; }
    };
    // The icons once the program has taken in the watcher's answer to its latest registration,
    // and whatever the watcher said before now; none counted (-1) where the watcher answered no
    // registration or the program did not catch up within `seconds` (a guard, not a measurement),
    // and `why()` says which.
    Icons onceSettled(double seconds) {
        std::string programOnTheBus;
        why_.clear();
        if (!within(seconds, [&] { return !(programOnTheBus = answered()).empty(); })) {
            why_ = "the program made no registration the watcher answered";
            return {};
        }
        if (!within(seconds, [&] { return caughtUp(programOnTheBus); })) {
            why_ = "the program did not catch up";
            return {};
        }
        return {itemsHeld(programOnTheBus), xembedIcons()};
    }
    const std::string& why() const { return why_; }

private:
    // On the monitor's own thread: the latest registration of each connection, and whether it was
    // answered (other programs register items too: Plasma's XEmbed tray one for each icon it shows).
    void seen(GDBusMessage* message) {
        std::lock_guard lock(mutex_);
        const char* sender = g_dbus_message_get_sender(message);
        const char* destination = g_dbus_message_get_destination(message);
        if (g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL && sender) {
            latest_[sender] = {g_dbus_message_get_serial(message), false};
        } else if (auto it = destination ? latest_.find(destination) : latest_.end();
                   it != latest_.end() && g_dbus_message_get_reply_serial(message) == it->second.serial) {
            it->second.answered = true;
        }
    }
    // The program's connection, once the watcher has answered its latest registration.
    std::string answered() {
        std::map<std::string, Registration> latest;
        {
            std::lock_guard lock(mutex_);
            latest = latest_;
        }
        for (const auto& [connection, registration] : latest) {
            if (!registration.answered) continue;
            GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                   g_variant_new("(s)", connection.c_str()));
            guint32 pid = 0;
            if (reply) {
                g_variant_get(reply, "(u)", &pid);
                g_variant_unref(reply);
            }
            if (pid_t(pid) == pid_) return connection;
        }
        return {};
    }
    GVariant* call(const std::string& name, const char* path, const char* interface, const char* method, GVariant* arguments) {
        return g_dbus_connection_call_sync(connection_, name.c_str(), path, interface, method, arguments, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                           20000, nullptr, nullptr);
    }
    // The program's items the watcher holds, however it names them: by the item's bus name, alone
    // or with its path, or by its connection and path.
    int itemsHeld(const std::string& programOnTheBus) {
        GVariant* reply = call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"));
        if (!reply) return 0;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        gsize count = 0;
        const gchar** names = g_variant_get_strv(value, &count);
        const std::string byName = "org.kde.StatusNotifierItem-" + std::to_string(pid_) + "-";
        int held = 0;
        for (gsize i = 0; i < count; ++i) {
            std::string item = names[i];
            held += item.starts_with(programOnTheBus + "@") || item.starts_with(programOnTheBus + "/") || item.starts_with(byName);
        }
        g_free(names);
        g_variant_unref(value);
        g_variant_unref(reply);
        return held;
    }
    int xembedIcons() {
        Atom info = XInternAtom(peer_, "_XEMBED_INFO", False);
        return int(programWindows(peer_, pid_, [&](::Window w) { return firstValue(peer_, w, info, info).has_value(); }).size());
    }
    // Its item answers a question (its bus thread has handled what came before and handed it to
    // the main loop), and then its main loop answers two pings of the X server's in turn, where it
    // has a window to ping (on Plasma, which draws the desktop, it has none until asked for one).
    bool caughtUp(const std::string& programOnTheBus) {
        GVariant* id = call(programOnTheBus, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Id"));
        if (!id) return false;
        g_variant_unref(id);
        auto windows = programWindows(peer_, pid_, [&](::Window w) {
            XWindowAttributes a{};
            return XGetWindowAttributes(peer_, w, &a) && !a.override_redirect;
        });
        return windows.empty() || (answersPing(windows.front()) && answersPing(windows.front()));
    }
    // A _NET_WM_PING to a window of the program's, which its main loop answers on the root window.
    bool answersPing(::Window pinged) {
        ::Window root = DefaultRootWindow(peer_);
        XSelectInput(peer_, root, SubstructureNotifyMask);
        long sent = ++pings_;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = pinged;
        e.xclient.message_type = XInternAtom(peer_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(peer_, "_NET_WM_PING", False));
        e.xclient.data.l[1] = sent;
        e.xclient.data.l[2] = static_cast<long>(pinged);
        XSendEvent(peer_, pinged, False, NoEventMask, &e);
        XSync(peer_, False);
        return within(20, [&] {
            while (XPending(peer_)) {
                XEvent r;
                XNextEvent(peer_, &r);
                if (r.type == ClientMessage && r.xclient.window == root && r.xclient.data.l[1] == sent) return true;
            }
            return false;
        });
    }

    ProgramHome& home_;
    std::map<std::string, std::string> variables_;
    GDBusConnection* connection_ = nullptr;
    Display* peer_ = nullptr;
    pid_t pid_ = -1;
    long pings_ = 0;
    std::mutex mutex_;
    struct Registration {
        std::uint32_t serial = 0;
        bool answered = false;
    };
    std::map<std::string, Registration> latest_;
    std::string why_;
    std::unique_ptr<BusMonitor> monitor_;
};

} // namespace orvane::testing

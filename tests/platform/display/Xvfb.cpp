#include "Xvfb.h"

#include "support/ChildProcess.h"
#include "support/DesktopStores.h"
#include "support/GnomeShellOnX11.h"
#include "support/PrivateBus.h"
#include "support/TempDirectory.h"

#include <gio/gio.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace orvane::testing {

namespace {

// Bounded: a server that has not started in 20 s is not going to. GNOME Shell, which draws
// with the processor here and loads its whole interface first, is given longer.
constexpr int startTimeoutMs = 20000;
constexpr int shellStartTimeoutMs = 120000;

// The server and its manager write to log files of their own; `extraEnvironment` goes over ours.
pid_t spawn(std::vector<std::string> args, const std::map<std::string, std::string>& extraEnvironment,
            const std::filesystem::path& log, int announceFd = -1) {
    return spawnProcess(std::move(args), environmentWith(extraEnvironment), {.output = log, .errors = {}, .passedAsThree = announceFd});
}

void stop(pid_t& pid) { stopProcess(pid); }

// Waits until a window manager has announced itself on the root window (the EWMH check window
// and its list of supported hints), reading the server's events rather than polling.
bool waitForWindowManager(const std::string& name, pid_t manager, int timeoutMs) {
    Display* d = XOpenDisplay(name.c_str());
    if (!d) return false;
    ::Window root = DefaultRootWindow(d);
    XSelectInput(d, root, PropertyChangeMask);
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
    auto has = [&](Atom property) {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, root, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
        if (data) XFree(data);
        return count > 0;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ready = false;
    while (!(ready = has(check) && has(supported))) {
        if (waitpid(manager, nullptr, WNOHANG) == manager) break;  // it gave up
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        // Also wakes now and then to notice a manager that ended without a word.
        poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 200)));
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
        }
    }
    if (ready) {
        // The hints are up before the manager's event loop runs, and openbox can leave a request
        // that came in meanwhile unhandled until its connection next stirs. Map a probe, stir
        // the connection with a property change now and then, and see the probe taken into a
        // frame: from then on the manager answers at once.
        ::Window probe = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d, probe, StructureNotifyMask);
        XMapWindow(d, probe);
        XFlush(d);
        Atom nudge = XInternAtom(d, "_ORVANE_TEST_NUDGE", False);
        bool framed = false;
        while (!framed) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            if (XPending(d) == 0 && poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 100))) == 0) {
                XChangeProperty(d, root, nudge, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
                XFlush(d);
            }
            while (XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == ReparentNotify && e.xreparent.window == probe) framed = true;
            }
        }
        XDestroyWindow(d, probe);
        XDeleteProperty(d, root, nudge);
        XSync(d, False);
        ready = framed;
    }
    XCloseDisplay(d);
    return ready;
}

} // namespace

std::string leaveTheOverview(const std::string& busAddress, int timeoutMs) {
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        busAddress.c_str(), GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        std::string why = error ? error->message : "no connection";
        g_clear_error(&error);
        return "cannot reach the shell's bus: " + why;
    }
    auto overviewActive = [&]() -> std::optional<bool> {
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
                                                      g_variant_new("(ss)", "org.gnome.Shell", "OverviewActive"), nullptr,
                                                      G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr, nullptr);
        if (!reply) return std::nullopt;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        bool active = g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
        return active;
    };
    auto setOverview = [&](bool active) {
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
                                                      g_variant_new("(ssv)", "org.gnome.Shell", "OverviewActive", g_variant_new_boolean(active)),
                                                      nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
    };
    // The shell shows the overview as its start ends; asked to leave it before, it would still
    // show it after.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool shown = false, left = false;
    while (!left && std::chrono::steady_clock::now() < deadline) {
        auto active = overviewActive();
        shown = shown || active == true;
        if (active == true) setOverview(false);
        left = shown && active == false;
        if (!left) ::poll(nullptr, 0, 100);
    }
    std::string why = left ? "" : shown ? "the overview stayed" : "the shell never showed its overview";
    g_object_unref(bus);
    return why;
}

namespace {

struct Server {
    pid_t pid = -1;
    pid_t managerPid = -1;
    std::string name;
    std::string problem;
    std::string managerProblem;
    bool wantsManager = true;
    std::string manager = "openbox";
    // Xfce's window manager reads its settings from xfconfd, on a private bus of its own.
    std::unique_ptr<XfconfService> xfconf;
    // KWin keeps its settings and its runtime files in folders of its own; GNOME Shell its
    // settings (in a key file) too, and it needs a session bus and a system bus.
    std::unique_ptr<TempDirectory> managerHome;
    std::unique_ptr<PrivateBus> sessionBus, systemBus;

    Server() {
        const char* choice = std::getenv("ORVANE_TEST_WINDOW_MANAGER");
        wantsManager = !(choice && std::strcmp(choice, "none") == 0);
        if (choice && *choice && wantsManager) manager = choice;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            problem = "no pipe";
            return;
        }
        const auto log = newLogFile("Xvfb");
        pid = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "+extension", "RANDR", "-nolisten",
                     "tcp", "-noreset"},
                    {}, log, fds[1]);
        close(fds[1]);
        if (pid < 0) {
            problem = "Xvfb is not installed";
            close(fds[0]);
            return;
        }
        const std::string number = readAnnouncement(fds[0], std::chrono::milliseconds(startTimeoutMs));
        if (number.empty()) {
            problem = "Xvfb did not start (its log: " + log.string() + ")";
            stop(pid);
            return;
        }
        name = ":" + number;
        if (wantsManager) startWindowManager();
    }

    void startWindowManager() {
        // The machine's own configuration, never the person's who runs the tests.
        const auto log = newLogFile(manager);
        if (manager == "xfwm4") {
            xfconf = std::make_unique<XfconfService>();
            if (xfconf->address().empty()) {
                managerProblem = "xfwm4 needs xfconfd: " + xfconf->whyUnavailable();
                return;
            }
            managerPid = spawn({"xfwm4", "--compositor=off", "--sm-client-disable"},
                               {{"DISPLAY", name},
                                {"DBUS_SESSION_BUS_ADDRESS", xfconf->address()},
                                {"XDG_CONFIG_HOME", xfconf->configFolder().string()}},
                               log);
        } else if (manager == "kwin_x11") {
            // Without a compositor, as on a server without a GPU, and without a bus: it runs
            // without the services of a Plasma session.
            managerHome = std::make_unique<TempDirectory>();
            std::filesystem::create_directories(*managerHome / "config");
            std::filesystem::create_directories(*managerHome / "runtime");
            std::filesystem::permissions(*managerHome / "runtime", std::filesystem::perms::owner_all);
            managerPid = spawn({"kwin_x11"},
                               {{"DISPLAY", name},
                                {"XDG_CONFIG_HOME", (*managerHome / "config").string()},
                                {"XDG_RUNTIME_DIR", (*managerHome / "runtime").string()},
                                {"QT_QPA_PLATFORM", "xcb"},
                                {"KWIN_COMPOSE", "N"}},
                               log);
        } else if (manager == "gnome-shell") {
            // GNOME's X11 session: mutter as the window manager and compositor, its settings in a
            // key file of a home of its own, no welcome dialog over the screen.
            managerHome = std::make_unique<TempDirectory>();
            const auto& home = managerHome->path();
            for (const char* folder : {"data", "cache", "runtime"}) std::filesystem::create_directories(home / folder);
            std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
            writeGnomeShellSettings(home);
            auto variables = GnomeShellOnX11::homeVariables(home);
            sessionBus = std::make_unique<PrivateBus>(variables);
            systemBus = std::make_unique<PrivateBus>(variables);
            if (sessionBus->address().empty() || systemBus->address().empty()) {
                managerProblem = "GNOME Shell needs dbus-daemon";
                return;
            }
            variables = gnomeShellX11Environment(variables, name, sessionBus->address(), systemBus->address());
            managerPid = spawn({"gnome-shell", "--x11", "--replace", "--sm-disable"}, variables, log);
        } else {
            managerPid = spawn({manager, "--sm-disable"}, {{"DISPLAY", name}, {"XDG_CONFIG_HOME", "/dev/null"}}, log);
        }
        if (managerPid < 0) {
            managerProblem = manager + " is not installed (scripts/setup installs it)";
            return;
        }
        const bool shell = manager == "gnome-shell";
        if (!waitForWindowManager(name, managerPid, shell ? shellStartTimeoutMs : startTimeoutMs)) {
            managerProblem = manager + " did not start (its log: " + log.string() + ")";
            stop(managerPid);
        } else if (shell) {
            if (auto why = leaveTheOverview(sessionBus->address(), shellStartTimeoutMs); !why.empty()) {
                managerProblem = "GNOME Shell: " + why + " (its log: " + log.string() + ")";
                stop(managerPid);
            }
        }
    }

    ~Server() {
        stop(managerPid);
        stop(pid);
    }
};

Server& server() {
    static Server s;
    return s;
}

} // namespace

const std::string& Xvfb::displayName() { return server().name; }
std::string Xvfb::whyUnavailable() { return server().problem; }
bool Xvfb::wantsWindowManager() { return server().wantsManager; }
std::string Xvfb::windowManagerProblem() { return server().managerProblem; }

} // namespace orvane::testing

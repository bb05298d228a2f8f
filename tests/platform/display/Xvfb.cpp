#include "Xvfb.h"

#include "support/ChildProcess.h"
#include "support/DesktopStores.h"
#include "support/TempDirectory.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace orvane::testing {

namespace {

// Bounded: a server that has not started in 20 s is not going to.
constexpr int startTimeoutMs = 20000;

// The server and its manager write to log files of their own; `extraEnvironment` goes over ours.
pid_t spawn(std::vector<std::string> args, const std::map<std::string, std::string>& extraEnvironment,
            const std::filesystem::path& log, int announceFd = -1) {
    return spawnProcess(std::move(args), environmentWith(extraEnvironment), {.output = log, .errors = {}, .passedAsThree = announceFd});
}

void stop(pid_t& pid) { stopProcess(pid); }

// Waits until a window manager has announced itself on the root window (the EWMH check window
// and its list of supported hints), reading the server's events rather than polling.
bool waitForWindowManager(const std::string& name, pid_t manager) {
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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMs);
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
    // KWin keeps its settings and its runtime files in folders of its own.
    std::unique_ptr<TempDirectory> kwinHome;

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
            kwinHome = std::make_unique<TempDirectory>();
            std::filesystem::create_directories(*kwinHome / "config");
            std::filesystem::create_directories(*kwinHome / "runtime");
            std::filesystem::permissions(*kwinHome / "runtime", std::filesystem::perms::owner_all);
            managerPid = spawn({"kwin_x11"},
                               {{"DISPLAY", name},
                                {"XDG_CONFIG_HOME", (*kwinHome / "config").string()},
                                {"XDG_RUNTIME_DIR", (*kwinHome / "runtime").string()},
                                {"QT_QPA_PLATFORM", "xcb"},
                                {"KWIN_COMPOSE", "N"}},
                               log);
        } else {
            managerPid = spawn({manager, "--sm-disable"}, {{"DISPLAY", name}, {"XDG_CONFIG_HOME", "/dev/null"}}, log);
        }
        if (managerPid < 0) {
            managerProblem = manager + " is not installed (scripts/setup installs it)";
            return;
        }
        if (!waitForWindowManager(name, managerPid)) {
            managerProblem = manager + " did not start (its log: " + log.string() + ")";
            stop(managerPid);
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

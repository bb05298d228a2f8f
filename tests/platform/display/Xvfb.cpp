#include "Xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orvane::testing {

namespace {

// Bounded: a server that has not started in 20 s is not going to.
constexpr int startTimeoutMs = 20000;

pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& extraEnvironment, int announceFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end must survive exec so Xvfb can announce its display on it.
    if (announceFd >= 0) posix_spawn_file_actions_adddup2(&actions, announceFd, 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (auto& extra : extraEnvironment)
            if (entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0) replaced = true;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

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

    Server() {
        const char* choice = std::getenv("ORVANE_TEST_WINDOW_MANAGER");
        wantsManager = !(choice && std::strcmp(choice, "none") == 0);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            problem = "no pipe";
            return;
        }
        pid = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "+extension", "RANDR", "-nolisten",
                     "tcp", "-noreset"},
                    {}, fds[1]);
        close(fds[1]);
        if (pid < 0) {
            problem = "Xvfb is not installed";
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, startTimeoutMs) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            problem = "Xvfb did not start";
            stop(pid);
            return;
        }
        name = ":" + number;
        if (wantsManager) startWindowManager();
    }

    void startWindowManager() {
        // The machine's own configuration, never the person's who runs the tests.
        managerPid = spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + name, "XDG_CONFIG_HOME=/dev/null"});
        if (managerPid < 0) {
            managerProblem = "openbox is not installed (scripts/setup installs it)";
            return;
        }
        if (!waitForWindowManager(name, managerPid)) {
            managerProblem = "openbox did not start";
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

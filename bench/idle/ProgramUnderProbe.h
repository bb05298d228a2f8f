#pragma once

// What the probes of the whole program stand it on: a home of its own whose store holds 150 planted
// trees, a private X server and session bus (and, where asked, a window manager), the program of
// this build started there as a user runs it, and what /proc reports of a process.

#include "BuildInfo.h"
#include "diagnostics/AppDiagnostics.h"
#include "diagnostics/BundleVersionInfo.h"
#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"
#include "model/world/WorldState.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/Clock.h"
#include "support/ChildProcess.h"
#include "support/ProgramWindows.h"
#include "updates/ReleaseNotice.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::bench {

namespace fs = std::filesystem;

constexpr int treeCount = 150;

inline void stop(pid_t pid) { testing::stopProcess(pid); }

struct Home {
    fs::path root;
    fs::path data, config, runtime, cache;

    Home() {
        char pattern[] = "/tmp/orvane-probe-XXXXXX";
        root = mkdtemp(pattern);
        data = root / "data", config = root / "config", runtime = root / "runtime", cache = root / "cache";
        for (const auto& folder : {data, config, runtime, cache}) fs::create_directories(folder);
        chmod(runtime.c_str(), 0700);
    }
    ~Home() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    // The program's variables for this home.
    std::map<std::string, std::string> variables() const {
        return {{"HOME", root},
                {"XDG_DATA_HOME", data},
                {"XDG_CONFIG_HOME", config},
                {"XDG_RUNTIME_DIR", runtime},
                {"XDG_CACHE_HOME", cache}};
    }

    // When the running focus `fill` made began, if it made one.
    std::optional<platform::Date> focusStartedAt;

    // 150 trees planted one after another as completed sessions plant them, onboarding done and
    // this build's notes read; with `focusing`, a 25-minute focus session started a minute ago.
    void fill(bool focusing) {
        platform::UserDefaults defaults(config / "Kestrune" / "defaults.json");
        AppDiagnostics diagnostics(nullptr, false);
        WorldStoreEnvironment environment;
        environment.diagnostics = &diagnostics;
        environment.setupDefaults = &defaults;
        WorldStore store(data, std::move(environment));
        platform::Date now = platform::SystemClock::shared().now();
        platform::Date at = now - 1800.0 * (treeCount + 1);
        std::vector<WorldObject> planted;
        const char* species[] = {"oak", "birch", "blossom", "ginkgo", "sugi"};
        for (int i = 0; i < treeCount; ++i) {
            FocusSession session;
            session.id = platform::UUID::random();
            session.startedAt = at;
            session.endedAt = at + 1500;
            session.plannedDurationSeconds = session.runtimeDurationSeconds = session.actualDurationSeconds = 1500;
            session.status = SessionStatus::completed;
            auto slot = ForestLayoutCatalog::nextPlacementSlot(planted, session.id, std::nullopt);
            WorldObject tree;
            tree.id = platform::UUID::random();
            tree.createdAt = *session.endedAt;
            tree.createdFromSessionId = session.id;
            tree.placementId = slot.placementId;
            tree.positionX = slot.x;
            tree.positionY = slot.y;
            tree.growthStage = 5;
            tree.plannedDurationSeconds = 1500;
            tree.treeSpeciesID = species[i % 5];
            session.generatedObjectId = tree.id;
            planted = store.recordCompletedSession(session, tree).objects;
            at += 1800;
        }
        store.completeOnboarding(true);
        defaults.set("orvane.displaySetupCompleted.v1", true);
        defaults.set(ReleaseNotice::lastAcknowledgedBuildKey, ReleaseNotice::bundleVersion(BundleVersionInfo::main()).build);
        if (focusing) {
            FocusSession session;
            session.id = platform::UUID::random();
            session.startedAt = now - 60;
            focusStartedAt = session.startedAt;
            session.lastStartedAt = session.startedAt;
            session.plannedDurationSeconds = session.runtimeDurationSeconds = 1500;
            session.status = SessionStatus::running;
            store.upsertSession(session);
            store.save();
        }
    }
};

// The CPU time so far (user + system, in seconds) of a process, or of one thread of it, from the
// scheduler's own count in nanoseconds (/proc/…/schedstat): the ticks /proc/…/stat counts in are
// a hundredth of a second, as much as a quarter of a percent of a core over a few seconds. A
// process's time is that of the threads it has now, which the program's steady work runs on; a
// thread that ends between two readings takes its time with it.
inline double cpuSeconds(pid_t pid, std::optional<pid_t> thread = std::nullopt) {
    auto ran = [](const std::filesystem::path& schedstat) {
        std::ifstream in(schedstat);
        unsigned long long nanoseconds = 0;
        in >> nanoseconds;
        return double(nanoseconds) / 1e9;
    };
    std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    if (thread) return ran(tasks / std::to_string(*thread) / "schedstat");
    double total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) total += ran(task.path() / "schedstat");
    return total;
}

// A field of /proc/<pid>/status given in kB ("VmRSS", "RssAnon", ...), in MB; `pid` "self" is
// this process.
inline double statusMB(const std::string& pid, const std::string& field) {
    std::ifstream in("/proc/" + pid + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

// Resident memory of `pid` in MB.
inline double residentMB(const std::string& pid) { return statusMB(pid, "VmRSS"); }

// The resident memory of a process, read once a second while a probe samples it.
struct ResidentSamples {
    pid_t pid = -1;
    double sumMB = 0, highestMB = 0;
    int count = 0;
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();

    // Reads it when a second has passed since the last reading.
    void takeIfDue() {
        if (std::chrono::steady_clock::now() < next) return;
        double rss = residentMB(std::to_string(pid));
        sumMB += rss;
        highestMB = std::max(highestMB, rss);
        ++count;
        next += std::chrono::seconds(1);
    }
    double meanMB() const { return sumMB / std::max(count, 1); }
};

// Hands each event waiting on `display` to `each`, or drops it.
inline void takePendingEvents(Display* display, const std::function<void(XEvent&)>& each = {}) {
    while (XPending(display) > 0) {
        XEvent e;
        XNextEvent(display, &e);
        if (each) each(e);
    }
}

// The program's desktop windows on `display`.
inline std::vector<::Window> desktopWindows(Display* display, pid_t pid) {
    Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    return testing::programWindows(display, pid, [&](::Window w) { return testing::firstValue(display, w, typeAtom, XA_ATOM) == long(desktopType); });
}

// What a private desktop is made of.
struct DesktopOptions {
    int width = 1920;
    int height = 1080;
    bool windowManager = false;
    // Folders of service files the bus starts on demand, and the variables they start with.
    std::vector<fs::path> serviceFolders = {};
    std::map<std::string, std::string> serviceEnvironment = {};
};

// A private X server (1920 × 1080 unless asked otherwise, one screen) and session bus, with
// openbox on the server when asked; stopped when this goes.
struct PrivateDesktop {
    std::string display;  // ":N"
    std::string busAddress;
    pid_t xvfb = -1, bus = -1, manager = -1;

    PrivateDesktop(const Home& home, bool windowManager) : PrivateDesktop(home, DesktopOptions{.windowManager = windowManager}) {}
    PrivateDesktop(const Home& home, const DesktopOptions& options) {
        auto displayFile = home.root / "display";
        std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
        xvfb = testing::spawnWith({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "+extension", "RANDR", "-nolisten", "tcp"},
                                  {}, displayFile);
        std::string number = testing::awaitLine(displayFile, testing::isDisplayNumber);
        auto busFile = home.root / "bus";
        // A bus that starts none of the machine's services: only what the probe measures answers.
        const auto configuration = testing::writePrivateBusConfiguration(home.root / "bus-config", options.serviceFolders);
        bus = testing::spawnWith({"dbus-daemon", "--config-file=" + configuration.string(), "--nofork", "--nopidfile",
                                  "--print-address=1"},
                                 options.serviceEnvironment, busFile);
        busAddress = testing::awaitLine(busFile, [](const std::string& line) { return line.starts_with("unix:"); });
        if (number.empty() || busAddress.empty()) return;
        display = ":" + number;
        // The machine's own openbox configuration, never the person's who runs the probe.
        if (options.windowManager)
            manager = testing::spawnWith({"openbox", "--sm-disable"}, {{"DISPLAY", display}, {"XDG_CONFIG_HOME", "/dev/null"}},
                                         home.root / "openbox.log");
    }
    ~PrivateDesktop() {
        stop(manager);
        stop(bus);
        stop(xvfb);
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    bool started() const { return !display.empty(); }
};

// The program running on a private X server and session bus, in `home`; all of it ends with this.
struct ProgramUnderProbe {
    PrivateDesktop desktop;
    pid_t pid = -1;
    std::string display;

    explicit ProgramUnderProbe(const Home& home) : desktop(home, false) {
        if (!desktop.started()) {
            std::fprintf(stderr, "Xvfb or dbus-daemon did not start\n");
            return;
        }
        display = desktop.display;
        auto variables = home.variables();
        variables["DISPLAY"] = display;
        variables["DBUS_SESSION_BUS_ADDRESS"] = desktop.busAddress;
        fs::path program = platform::paths::executablePath().parent_path().parent_path() / "bin" / "orvane";
        std::vector<std::string> argv{program.string()};
        // Under callgrind where asked: the instructions each measured stretch costs, counted the
        // same however busy the machine is. A probe zeroes and dumps the counts around what it
        // measures (`profileFrom`, `profileUpTo`).
        if (const char* folder = std::getenv("ORVANE_PROBE_CALLGRIND")) {
            fs::create_directories(folder);
            argv.insert(argv.begin(), {"valgrind", "--tool=callgrind", "--separate-threads=yes",
                                       "--callgrind-out-file=" + (fs::path(folder) / "callgrind.out.%p").string()});
        }
        pid = testing::spawnWith(argv, variables, home.root / "orvane.log");
    }
    ~ProgramUnderProbe() { stop(pid); }
    ProgramUnderProbe(const ProgramUnderProbe&) = delete;
    ProgramUnderProbe& operator=(const ProgramUnderProbe&) = delete;

    bool started() const { return pid > 0 && !display.empty(); }

    static bool profiled() { return std::getenv("ORVANE_PROBE_CALLGRIND") != nullptr; }
    // Under callgrind: the counts start again from here, and are written out under `what`. With
    // ORVANE_PROBE_STRACE=<folder>: the system calls of every thread from here on are counted
    // into <folder>/<what>.txt.
    void profileFrom(const std::string& what) {
        callgrind({"--zero"});
        if (const char* folder = std::getenv("ORVANE_PROBE_STRACE")) {
            fs::create_directories(folder);
            tracer_ = testing::spawnWith({"strace", "-c", "-f", "-p", std::to_string(pid), "-o", (fs::path(folder) / (what + ".txt")).string()},
                                         {}, "/dev/null");
        }
    }
    void profileUpTo(const std::string& what) {
        callgrind({"--dump=" + what});
        if (tracer_ > 0) {
            ::kill(tracer_, SIGINT);
            int status = 0;
            waitpid(tracer_, &status, 0);
            tracer_ = -1;
        }
    }

private:
    void callgrind(std::vector<std::string> command) const {
        if (!profiled()) return;
        command.insert(command.begin(), "callgrind_control");
        command.push_back(std::to_string(pid));
        pid_t control = testing::spawnWith(command, {}, "/dev/null");
        int status = 0;
        if (control > 0) waitpid(control, &status, 0);
    }
    pid_t tracer_ = -1;
};

} // namespace orvane::bench

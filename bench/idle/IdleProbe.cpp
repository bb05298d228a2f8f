// What the program costs while nobody uses it. Starts the program of this build on a private X
// server (1920 × 1080, no window manager) with a private session bus and a home of its own, whose
// store holds 150 planted trees and whose onboarding is complete. After 10 s of settling it
// samples the program's CPU time (user + system, /proc/<pid>/stat) and resident memory (VmRSS)
// for 60 s, and counts the frames its desktop windows present (X damage reports: one burst of
// drawing is one frame). Runs twice: at rest, and during a focus session for comparison.
//
// Targets at rest: at most 1 % of one core, at most 120 MB resident, and no frame presented
// between changes. Run by hand in Release (scripts/bench idle_probe); not a test.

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
#include "updates/ReleaseNotice.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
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

using namespace orvane;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int treeCount = 150;
constexpr auto settle = std::chrono::seconds(10);
constexpr auto sampling = std::chrono::seconds(60);

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

struct Home {
    fs::path root;
    fs::path data, config, runtime, cache;

    Home() {
        char pattern[] = "/tmp/orvane-idle-XXXXXX";
        root = mkdtemp(pattern);
        data = root / "data", config = root / "config", runtime = root / "runtime", cache = root / "cache";
        for (const auto& folder : {data, config, runtime, cache}) fs::create_directories(folder);
        chmod(runtime.c_str(), 0700);
    }
    ~Home() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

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
            session.lastStartedAt = session.startedAt;
            session.plannedDurationSeconds = session.runtimeDurationSeconds = 1500;
            session.status = SessionStatus::running;
            store.upsertSession(session);
            store.save();
        }
    }
};

// The program's CPU time so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // Fields from the state on: state(3) … utime(14) stime(15).
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) user = std::stoull(field);
        if (n == 15) system = std::stoull(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Resident memory in MB.
double residentMB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The program's desktop windows on `display`.
std::vector<::Window> desktopWindows(Display* display, pid_t pid) {
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    auto first = [&](::Window w, Atom property, Atom type) -> std::optional<long> {
        Atom actual;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        std::optional<long> value;
        if (XGetWindowProperty(display, w, property, 0, 1, False, type, &actual, &format, &count, &after, &data) == Success &&
            data && count > 0)
            value = *reinterpret_cast<long*>(data);
        if (data) XFree(data);
        return value;
    };
    std::vector<::Window> found;
    std::function<void(::Window)> walk = [&](::Window w) {
        if (first(w, pidAtom, XA_CARDINAL) == pid && first(w, typeAtom, XA_ATOM) == long(desktopType)) found.push_back(w);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count)) return;
        std::vector<::Window> list(children, children + count);
        if (children) XFree(children);
        for (::Window child : list) walk(child);
    };
    walk(DefaultRootWindow(display));
    return found;
}

struct Figures {
    double cpuPercent = 0;
    double rssMeanMB = 0;
    double rssMaxMB = 0;
    int frames = 0;
    std::size_t windows = 0;
};

std::optional<Figures> measure(bool focusing) {
    Home home;
    home.fill(focusing);

    auto displayFile = home.root / "display";
    pid_t xvfb = testing::spawnWith({"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "+extension", "RANDR", "-nolisten", "tcp"},
                           {}, displayFile);
    std::string number = testing::awaitLine(displayFile, testing::isDisplayNumber);
    auto busFile = home.root / "bus";
    pid_t bus = testing::spawnWith({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", "--address=unix:tmpdir=/tmp"},
                          {}, busFile);
    std::string busAddress = testing::awaitLine(busFile, [](const std::string& line) { return line.starts_with("unix:"); });
    if (number.empty() || busAddress.empty()) {
        std::fprintf(stderr, "Xvfb or dbus-daemon did not start\n");
        stop(bus);
        stop(xvfb);
        return std::nullopt;
    }
    std::string display = ":" + number;
    fs::path program = platform::paths::executablePath().parent_path().parent_path() / "bin" / "orvane";
    pid_t pid = testing::spawnWith({program.string()},
                          {{"DISPLAY", display},
                           {"DBUS_SESSION_BUS_ADDRESS", busAddress},
                           {"HOME", home.root},
                           {"XDG_DATA_HOME", home.data},
                           {"XDG_CONFIG_HOME", home.config},
                           {"XDG_RUNTIME_DIR", home.runtime},
                           {"XDG_CACHE_HOME", home.cache}},
                          home.root / "orvane.log");

    Display* x = XOpenDisplay(display.c_str());
    int damageEvent = 0, damageError = 0;
    std::optional<Figures> figures;
    if (x && pid > 0 && XDamageQueryExtension(x, &damageEvent, &damageError)) {
        auto started = Clock::now();
        std::vector<::Window> windows;
        while (Clock::now() - started < settle) {
            poll(nullptr, 0, 200);
            windows = desktopWindows(x, pid);
        }
        std::vector<Damage> damages;
        for (::Window w : windows) damages.push_back(XDamageCreate(x, w, XDamageReportNonEmpty));
        XSync(x, False);
        while (XPending(x) > 0) {  // what was drawn before the window is watched
            XEvent e;
            XNextEvent(x, &e);
        }
        for (Damage d : damages) XDamageSubtract(x, d, None, None);

        Figures f;
        f.windows = windows.size();
        double cpuStart = cpuSeconds(pid);
        auto from = Clock::now();
        int samples = 0;
        auto nextSample = from;
        while (Clock::now() - from < sampling) {
            if (Clock::now() >= nextSample) {
                double rss = residentMB(pid);
                f.rssMeanMB += rss;
                f.rssMaxMB = std::max(f.rssMaxMB, rss);
                ++samples;
                nextSample += std::chrono::seconds(1);
            }
            pollfd p{ConnectionNumber(x), POLLIN, 0};
            poll(&p, 1, 100);
            while (XPending(x) > 0) {
                XEvent e;
                XNextEvent(x, &e);
                if (e.type == damageEvent + XDamageNotify) {
                    ++f.frames;
                    XDamageSubtract(x, reinterpret_cast<XDamageNotifyEvent*>(&e)->damage, None, None);
                }
            }
        }
        double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        f.cpuPercent = 100 * (cpuSeconds(pid) - cpuStart) / seconds;
        f.rssMeanMB /= std::max(samples, 1);
        figures = f;
    } else {
        std::fprintf(stderr, "could not watch the program on %s\n", display.c_str());
    }
    if (x) XCloseDisplay(x);
    stop(pid);
    stop(bus);
    stop(xvfb);
    return figures;
}

} // namespace

int main() {
    bool met = true;
    for (bool focusing : {false, true}) {
        auto f = measure(focusing);
        if (!f) return 1;
        std::printf("%-16s CPU %.2f %% of one core, RSS mean %.1f MB max %.1f MB, %d frames presented in 60 s on %zu desktop window(s)\n",
                    focusing ? "during a focus:" : "at rest:", f->cpuPercent, f->rssMeanMB, f->rssMaxMB, f->frames, f->windows);
        if (!focusing) met = f->cpuPercent <= 1 && f->rssMaxMB <= 120 && f->frames == 0 && f->windows > 0;
    }
    std::printf("targets at rest (≤ 1 %%, ≤ 120 MB, no frames): %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}

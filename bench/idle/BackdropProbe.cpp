// What the forest costs as the desktop's own backdrop, against the same forest in a desktop window
// of the program's own. Starts the program of this build during a focus session (150 planted
// trees, as the idle probe does) on a private X server with openbox and a private session bus,
// at 1920 × 1080 and at 3840 × 2160: once alone (the live window), once under Xfce's xfdesktop
// with xfconfd on the bus (the backdrop: a picture handed to xfdesktop at most once a minute
// while only the session's progress moves). After settling, it samples for a while (60 s unless
// given): the CPU time of each of the program's threads (schedstat: time on a core, in ns), the
// resident memory (VmRSS) every second, and each new picture written into the program's cache.
//
// The program runs pinned to one core (the second argument, 3 unless given), the X server and
// xfdesktop elsewhere. Targets: during a focus at 1920 × 1080 at most 0.15 % of a core; at
// 3840 × 2160 the resident memory within 20 MB of the live window's. Run by hand in Release
// (scripts/bench backdrop_probe, or build-bench/bench/backdrop_probe 180 3, or with a third
// argument such as 3840x2160 for that size alone); not a test.

#include "ProgramUnderProbe.h"

#include <X11/Xlib.h>

#include <dirent.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace orvane;
using namespace orvane::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto settle = std::chrono::seconds(30);
const char* xfconfService = "/usr/share/dbus-1/services/org.xfce.Xfconf.service";

// Time on a core so far of each thread of `pid`, in ms, by thread id; with each thread's name.
std::map<pid_t, std::pair<std::string, double>> threadTimes(pid_t pid) {
    std::map<pid_t, std::pair<std::string, double>> out;
    fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (fs::directory_iterator it(tasks, error), end; !error && it != end; it.increment(error)) {
        pid_t tid = std::atoi(it->path().filename().c_str());
        std::ifstream schedstat(it->path() / "schedstat"), comm(it->path() / "comm");
        double ns = 0;
        std::string name;
        if (!(schedstat >> ns)) continue;
        std::getline(comm, name);
        out[tid] = {name, ns / 1e6};
    }
    return out;
}

// The pictures written so far: every finished file whose name starts as the backdrop's do.
std::set<std::string> pictures(const fs::path& cache) {
    std::set<std::string> out;
    std::error_code error;
    for (fs::recursive_directory_iterator it(cache, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.starts_with("forest-") && name.ends_with(".png")) out.insert(name);
    }
    return out;
}

struct Figures {
    double cpuPercent = 0;
    double rssMeanMB = 0, rssMaxMB = 0;
    int pictures = 0;
    std::string threads;
    // What the resident memory is made of at the end: anonymous, mapped files, shared (X images).
    double anonMB = 0, filesMB = 0, sharedMB = 0;
};

std::optional<Figures> measure(int width, int height, bool backdrop, std::chrono::seconds sampling, int core) {
    Home home;
    home.fill(true);
    DesktopOptions options{.width = width, .height = height, .windowManager = true};
    fs::path services = home.root / "services";
    if (backdrop) {
        // xfconfd, started by the bus on first use, keeps its channels in the home.
        fs::create_directories(services);
        std::error_code error;
        fs::copy_file(xfconfService, services / "org.xfce.Xfconf.service", error);
        if (error) {
            std::fprintf(stderr, "xfconf is not installed (%s; scripts/setup installs it)\n", xfconfService);
            return std::nullopt;
        }
        options.serviceFolders = {services};
        options.serviceEnvironment = {{"XDG_CONFIG_HOME", (home.root / "xfconf").string()}};
    }
    PrivateDesktop desktop(home, options);
    if (!desktop.started()) {
        std::fprintf(stderr, "Xvfb or dbus-daemon did not start\n");
        return std::nullopt;
    }
    Display* x = XOpenDisplay(desktop.display.c_str());
    if (!x) return std::nullopt;
    pid_t xfdesktop = -1;
    if (backdrop) {
        fs::path own = home.root / "xfdesktop";
        xfdesktop = testing::spawnWith({"xfdesktop", "--sm-client-disable"},
                                       {{"DISPLAY", desktop.display},
                                        {"DBUS_SESSION_BUS_ADDRESS", desktop.busAddress},
                                        {"HOME", own.string()},
                                        {"XDG_CONFIG_HOME", (own / "config").string()},
                                        {"XDG_CACHE_HOME", (own / "cache").string()},
                                        {"XDG_DATA_HOME", (own / "data").string()},
                                        {"GSETTINGS_BACKEND", "keyfile"},
                                        {"NO_AT_BRIDGE", "1"}},
                                       home.root / "xfdesktop.log");
        // Its desktop window up before the program looks for one.
        auto started = Clock::now();
        while (desktopWindows(x, xfdesktop).empty() && Clock::now() - started < std::chrono::seconds(60)) poll(nullptr, 0, 200);
        if (desktopWindows(x, xfdesktop).empty()) {
            std::fprintf(stderr, "xfdesktop showed no desktop window (its log: %s)\n", (home.root / "xfdesktop.log").c_str());
            XCloseDisplay(x);
            stop(xfdesktop);
            return std::nullopt;
        }
    }
    auto variables = home.variables();
    variables["DISPLAY"] = desktop.display;
    variables["DBUS_SESSION_BUS_ADDRESS"] = desktop.busAddress;
    fs::path program = platform::paths::executablePath().parent_path().parent_path() / "bin" / "orvane";
    pid_t pid = testing::spawnWith({"taskset", "-c", std::to_string(core), program.string()}, variables, home.root / "orvane.log");

    std::optional<Figures> figures;
    if (pid > 0) {
        std::this_thread::sleep_for(settle);
        bool shows = backdrop ? !pictures(home.cache).empty() : !desktopWindows(x, pid).empty();
        if (!shows) {
            std::fprintf(stderr, "the forest did not show %s (the program's log: %s)\n", backdrop ? "as the backdrop" : "in a window",
                         (home.root / "orvane.log").c_str());
        } else {
            Figures f;
            auto seen = pictures(home.cache);
            auto before = threadTimes(pid);
            auto from = Clock::now();
            ResidentSamples resident{.pid = pid};
            while (Clock::now() - from < sampling) {
                resident.takeIfDue();
                for (const auto& name : pictures(home.cache)) f.pictures += seen.insert(name).second;
                poll(nullptr, 0, 100);
            }
            double seconds = std::chrono::duration<double>(Clock::now() - from).count();
            double total = 0;
            for (const auto& [tid, now] : threadTimes(pid)) {
                double spent = now.second - (before.contains(tid) ? before[tid].second : 0);
                total += spent;
                if (spent >= 1) {
                    char line[96];
                    std::snprintf(line, sizeof line, " %s%s(%d) %.0f ms", f.threads.empty() ? "" : ",", now.first.c_str(), tid, spent);
                    f.threads += line;
                }
            }
            f.cpuPercent = 100 * total / 1000 / seconds;
            std::string process = std::to_string(pid);
            f.anonMB = statusMB(process, "RssAnon"), f.filesMB = statusMB(process, "RssFile"), f.sharedMB = statusMB(process, "RssShmem");
            f.rssMeanMB = resident.meanMB();
            f.rssMaxMB = resident.highestMB;
            figures = f;
        }
    }
    stop(pid);
    stop(xfdesktop);
    XCloseDisplay(x);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    auto sampling = std::chrono::seconds(argc > 1 ? std::atoi(argv[1]) : 60);
    int core = argc > 2 ? std::atoi(argv[2]) : 3;
    // One size only, when named ("3840x2160").
    std::string only = argc > 3 ? argv[3] : "";
    std::printf("during a focus, %lld s sampled, the program on core %d\n", static_cast<long long>(sampling.count()), core);
    bool met = true;
    for (auto [width, height] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        if (!only.empty() && only != std::to_string(width) + "x" + std::to_string(height)) continue;
        std::optional<Figures> live, backdrop;
        for (bool asBackdrop : {false, true}) {
            auto f = measure(width, height, asBackdrop, sampling, core);
            if (!f) return 1;
            std::printf("%4d×%-4d %-9s CPU %.3f %% of a core (%.0f ms a minute), RSS mean %.1f MB max %.1f MB (at the end anon %.1f, "
                        "files %.1f, shared %.1f), %d picture(s)\n   threads:%s\n",
                        width, height, asBackdrop ? "backdrop" : "live", f->cpuPercent, f->cpuPercent * 600, f->rssMeanMB, f->rssMaxMB,
                        f->anonMB, f->filesMB, f->sharedMB, f->pictures, f->threads.c_str());
            (asBackdrop ? backdrop : live) = f;
        }
        if (height == 1080) met = met && backdrop->cpuPercent <= 0.15;
        else met = met && backdrop->rssMeanMB - live->rssMeanMB <= 20;
        std::printf("%4d×%-4d backdrop over live: CPU %+.3f %%, RSS mean %+.1f MB\n", width, height,
                    backdrop->cpuPercent - live->cpuPercent, backdrop->rssMeanMB - live->rssMeanMB);
    }
    std::printf("targets (1080p backdrop ≤ 0.15 %%, 4K RSS within 20 MB of live): %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}

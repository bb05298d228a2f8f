// What the program costs while nobody uses it. Starts the program of this build on a private X
// server (1920 × 1080, no window manager) with a private session bus and a home of its own, whose
// store holds 150 planted trees and whose onboarding is complete. After settling (100 s at rest,
// 10 s in a focus) it samples the program's CPU time (its threads' /proc/…/schedstat) and
// resident memory (VmRSS) for 60 s, and counts the frames its desktop windows present (X damage
// reports: one burst of drawing is one frame). Runs twice: at rest, and during a focus session
// for comparison.
//
// Targets at rest: at most 1 % of one core, at most 100 MB resident, and no frame presented
// between changes. Run by hand in Release (scripts/bench idle_probe); not a test.

#include "ProgramUnderProbe.h"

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
using namespace orvane::bench;
using Clock = std::chrono::steady_clock;

namespace {

// At rest the wallpaper lets its tinted copies go a minute and a half after its last frame; a
// session's frames come sooner and keep them.
constexpr auto restingSettle = std::chrono::seconds(100);
constexpr auto focusSettle = std::chrono::seconds(10);
constexpr auto sampling = std::chrono::seconds(60);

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
    ProgramUnderProbe program(home);
    if (!program.started()) return std::nullopt;
    pid_t pid = program.pid;
    const std::string& display = program.display;

    Display* x = XOpenDisplay(display.c_str());
    int damageEvent = 0, damageError = 0;
    std::optional<Figures> figures;
    if (x && pid > 0 && XDamageQueryExtension(x, &damageEvent, &damageError)) {
        auto started = Clock::now();
        std::vector<::Window> windows;
        const auto settle = focusing ? focusSettle : restingSettle;
        while (Clock::now() - started < settle) {
            poll(nullptr, 0, 200);
            windows = desktopWindows(x, pid);
        }
        std::vector<Damage> damages;
        for (::Window w : windows) damages.push_back(XDamageCreate(x, w, XDamageReportNonEmpty));
        XSync(x, False);
        takePendingEvents(x);  // what was drawn before the window is watched
        for (Damage d : damages) XDamageSubtract(x, d, None, None);

        Figures f;
        f.windows = windows.size();
        double cpuStart = cpuSeconds(pid);
        auto from = Clock::now();
        ResidentSamples resident{.pid = pid};
        while (Clock::now() - from < sampling) {
            resident.takeIfDue();
            pollfd p{ConnectionNumber(x), POLLIN, 0};
            poll(&p, 1, 100);
            takePendingEvents(x, [&](XEvent& e) {
                if (e.type != damageEvent + XDamageNotify) return;
                ++f.frames;
                XDamageSubtract(x, reinterpret_cast<XDamageNotifyEvent*>(&e)->damage, None, None);
            });
        }
        double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        f.cpuPercent = 100 * (cpuSeconds(pid) - cpuStart) / seconds;
        f.rssMeanMB = resident.meanMB();
        f.rssMaxMB = resident.highestMB;
        figures = f;
    } else {
        std::fprintf(stderr, "could not watch the program on %s\n", display.c_str());
    }
    if (x) XCloseDisplay(x);
    return figures;
}

} // namespace

int main() {
    bool met = true;
    for (bool focusing : {false, true}) {
        auto f = measure(focusing);
        if (!f) return 1;
        std::printf("%-16s CPU %.3f %% of one core, RSS mean %.1f MB max %.1f MB, %d frames presented in 60 s on %zu desktop window(s)\n",
                    focusing ? "during a focus:" : "at rest:", f->cpuPercent, f->rssMeanMB, f->rssMaxMB, f->frames, f->windows);
        if (!focusing) met = f->cpuPercent <= 1 && f->rssMaxMB <= 100 && f->frames == 0 && f->windows > 0;
    }
    std::printf("targets at rest (≤ 1 %%, ≤ 100 MB, no frames): %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}

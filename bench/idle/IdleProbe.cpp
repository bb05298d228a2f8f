// What the program costs while nobody uses it. Starts the program of this build on a private X
// server (1920 × 1080, no window manager) with a private session bus and a home of its own, whose
// store holds 150 planted trees and whose onboarding is complete. After 10 s of settling it
// samples the program's CPU time (user + system, /proc/<pid>/stat) and resident memory (VmRSS)
// for 60 s, and counts the frames its desktop windows present (X damage reports: one burst of
// drawing is one frame). Runs twice: at rest, and during a focus session for comparison.
//
// Targets at rest: at most 1 % of one core, at most 120 MB resident, and no frame presented
// between changes. Run by hand in Release (scripts/bench idle_probe); not a test.

#include "ProbeDesktop.h"
#include "platform/foundation/Paths.h"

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

using probe::Home;
using probe::stop;

constexpr auto settle = std::chrono::seconds(10);
constexpr auto sampling = std::chrono::seconds(60);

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

    probe::PrivateDesktop desktop(home, false);
    if (!desktop.started()) {
        std::fprintf(stderr, "Xvfb or dbus-daemon did not start\n");
        return std::nullopt;
    }
    const std::string& display = desktop.display;
    auto variables = home.variables();
    variables["DISPLAY"] = display;
    variables["DBUS_SESSION_BUS_ADDRESS"] = desktop.busAddress;
    fs::path program = platform::paths::executablePath().parent_path().parent_path() / "bin" / "orvane";
    pid_t pid = testing::spawnWith({program.string()},
                          variables,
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
                double rss = probe::residentMB(std::to_string(pid));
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

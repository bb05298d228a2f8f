// What a second of a focus costs with the program's windows open. Starts the program of this
// build as the idle probe does (ProgramUnderProbe.h), with a 25-minute focus started a minute ago,
// and measures over a minute each, after 4 s of settling: every window closed; the Quick Focus panel
// open (Alt+Super+F; it shows the session panel the tray's popover shows); then the dashboard
// (Ctrl+1 from the panel) on each page of its sidebar, chosen with a click on the page's row.
// Each line gives the program's CPU time as a share of one core, its main thread's CPU time per
// second and in its middle second (one tick of the session clock), and the pixels the program
// drew per second in the window measured (X damage reports).
//
// Targets: the dashboard open during a focus at most 0.25 % of a core, each tick at most 1 ms of
// the main thread, drawing only the clock's and the progress bar's pixels; no page's middle
// second more than 1.2 times the other pages' in the same run. Run by hand in Release
// (scripts/bench dashboard_probe); not a test.
//
// The program finds no sound server, as on a machine without one, unless ORVANE_PROBE_SOUND asks
// for one of the probe's own where the program looks for the user's: "now" (there before the
// program starts) or "later" (it comes 30 s after the start, or later under callgrind, while every
// window is closed and before or in the first minute measured; the probe says at the end whether the
// program then joined it). ORVANE_PROBE_CALLGRIND=<folder> runs the program under callgrind and
// writes the instructions of each measured minute there; ORVANE_PROBE_STRACE=<folder> counts each
// measured minute's system calls there.

#include "ProgramUnderProbe.h"
#include "support/PrivatePulseServer.h"

#include "app/windows/DashboardWindowController.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/ViewDriver.h"
#include "session/FocusAppController.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/design/DashboardNavigationState.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/TimerPresetEditorState.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace orvane;
using namespace orvane::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto settle = std::chrono::seconds(4);
// Under callgrind the program takes a good while longer to come up, and a page to be shown.
std::chrono::seconds launching() { return std::chrono::seconds(ProgramUnderProbe::profiled() ? 120 : 10); }
std::chrono::seconds settling() { return ProgramUnderProbe::profiled() ? 20 * settle : settle; }
// A whole minute: what the program does once a minute of the session (the wallpaper's frame, the
// minutes left) falls into every window once, instead of into some windows and not others.
constexpr auto sampling = std::chrono::seconds(60);

// Where the middle of each sidebar row lies in the dashboard's content, found by laying the
// dashboard out here over the same store, as the window shows it during the focus.
std::map<DashboardSection, platform::ui::Point> sidebarRows(const Home& home) {
    platform::ManualRunLoop loop{platform::SystemClock::shared().now()};
    WorldStore store(home.data);
    FocusAppController::Collaborators collaborators;
    collaborators.loop = &loop;
    FocusAppController controller(store, std::move(collaborators));
    DashboardNavigationState navigation;
    DashboardView dashboard{
        .controller = controller,
        .onToggleFennolux = [] {},
        .onDefineWallpaperArea = [] {},
        .onOpenResolutionPreview = [] {},
        .selection = DashboardSection::today,
        .projectEditorState = std::make_shared<ProjectEditorState>(),
        .timerEditorState = std::make_shared<TimerPresetEditorState>(),
        .navigationState = navigation,
        .browsedWorldID = controller.activeWorldID().get(),
        .theme = ForestTheme::active(),
    };
    platform::ui::ViewDriver driver(dashboard, DashboardWindowController::contentSize, platform::ui::Environment{}.withRunLoop(loop));
    std::map<DashboardSection, platform::ui::Point> rows;
    for (DashboardSection section : allDashboardSections)
        if (auto row = driver.text(title(section))) rows[section] = {row.frame().midX(), row.frame().midY()};
    return rows;
}

// The program's window of that title, once it is shown.
std::optional<::Window> windowNamed(Display* x, pid_t pid, const std::string& name) {
    auto found = testing::programWindows(x, pid, [&](::Window w) {
        char* title = nullptr;
        XWindowAttributes attributes;
        bool named = XFetchName(x, w, &title) && title && name == title;
        if (title) XFree(title);
        return named && XGetWindowAttributes(x, w, &attributes) && attributes.map_state == IsViewable;
    });
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::optional<::Window> awaitWindow(Display* x, pid_t pid, const std::string& name) {
    const auto limit = std::chrono::seconds(ProgramUnderProbe::profiled() ? 120 : 10);
    for (auto from = Clock::now(); Clock::now() - from < limit; poll(nullptr, 0, 100))
        if (auto w = windowNamed(x, pid, name)) return w;
    return std::nullopt;
}

void keys(Display* x, std::vector<KeySym> held) {
    for (KeySym k : held) XTestFakeKeyEvent(x, XKeysymToKeycode(x, k), True, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(x, XKeysymToKeycode(x, *it), False, CurrentTime);
    XSync(x, False);
}

void click(Display* x, int rootX, int rootY) {
    XTestFakeMotionEvent(x, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
}

struct Figures {
    double cpuPercent = 0;
    double mainThreadMsPerSecond = 0;
    // The main thread's time in its middle second: one tick of the session clock, without the
    // once-a-minute work.
    double medianMainThreadMs = 0;
    double pixelsPerSecond = 0;
};

// The focus's progress is published in sixtieths, so the wallpaper draws a new frame of it every
// 25 s of the 25-minute focus: two or three in a minute, depending on where the minute starts.
// Every minute measured starts at the same place in that step (a couple of seconds after one), so
// that each holds two of those frames and one change of the minutes left, whichever build runs and
// however long it took to come up: otherwise one build's minute can hold a frame more than the
// other's and cost half as much again.
constexpr double progressStep = 1500.0 / 60;
constexpr double progressPhase = progressStep / 2 + 2;   // the rounded value changes at half a step

void awaitProgressPhase(const Home& home) {
    if (!home.focusStartedAt) return;
    double elapsed = platform::SystemClock::shared().now() - *home.focusStartedAt;
    double wait = std::fmod(progressPhase - std::fmod(elapsed, progressStep) + progressStep, progressStep);
    for (auto from = Clock::now(); std::chrono::duration<double>(Clock::now() - from).count() < wait;) poll(nullptr, 0, 20);
}

// Lets the program settle, then samples it; the pixels are those drawn in `watched`.
Figures sample(Display* x, int damageEvent, ProgramUnderProbe& program, std::optional<::Window> watched,
               const std::string& what, const Home& home) {
    const pid_t pid = program.pid;
    for (auto from = Clock::now(); Clock::now() - from < settling();) poll(nullptr, 0, 100);
    awaitProgressPhase(home);
    program.profileFrom(what);
    Damage damage = watched ? XDamageCreate(x, *watched, XDamageReportRawRectangles) : 0;
    XSync(x, False);
    takePendingEvents(x);
    double pixels = 0;
    double cpuStart = cpuSeconds(pid), mainStart = cpuSeconds(pid, pid);
    auto from = Clock::now();
    std::vector<double> seconds;
    double secondStart = mainStart;
    auto nextSecond = from + std::chrono::seconds(1);
    while (Clock::now() - from < sampling) {
        if (Clock::now() >= nextSecond) {
            double main = cpuSeconds(pid, pid);
            seconds.push_back(1000 * (main - secondStart));
            secondStart = main;
            nextSecond += std::chrono::seconds(1);
        }
        pollfd p{ConnectionNumber(x), POLLIN, 0};
        poll(&p, 1, 100);
        takePendingEvents(x, [&](XEvent& e) {
            if (e.type != damageEvent + XDamageNotify) return;
            const auto& area = reinterpret_cast<XDamageNotifyEvent*>(&e)->area;
            pixels += double(area.width) * area.height;
        });
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - from).count();
    program.profileUpTo(what);
    if (damage) XDamageDestroy(x, damage);
    std::sort(seconds.begin(), seconds.end());
    double median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
    return {100 * (cpuSeconds(pid) - cpuStart) / elapsed, 1000 * (cpuSeconds(pid, pid) - mainStart) / elapsed, median, pixels / elapsed};
}

void report(const std::string& what, const Figures& f) {
    std::printf("%-28s CPU %.3f %% of one core, main thread %.2f ms per second (%.2f ms in its middle second), %.0f pixels drawn per second\n",
                what.c_str(), f.cpuPercent, f.mainThreadMsPerSecond, f.medianMainThreadMs, f.pixelsPerSecond);
    std::fflush(stdout);
}

} // namespace

int main() {
    Home home;
    home.fill(true);
    auto rows = sidebarRows(home);
    // Where the user's sound server listens, in the program's runtime folder.
    const std::string sound = std::getenv("ORVANE_PROBE_SOUND") ? std::getenv("ORVANE_PROBE_SOUND") : "none";
    testing::PrivatePulseServer server(home.root / "sound-server", false, home.runtime / "pulse" / "native");
    auto startServer = [&] {
        std::filesystem::create_directories(home.root / "sound-server");
        std::filesystem::create_directories(home.runtime / "pulse");
        if (!server.start()) std::fprintf(stderr, "the sound server did not start\n");
    };
    if (sound == "now") startServer();
    ProgramUnderProbe program(home);
    std::thread later;
    if (sound == "later") later = std::thread([&] {
        // While every window is closed, under callgrind too.
        std::this_thread::sleep_for(launching() + settling() + std::chrono::seconds(16));
        startServer();
    });
    Display* x = program.started() ? XOpenDisplay(program.display.c_str()) : nullptr;
    int damageEvent = 0, damageError = 0, xtest = 0, major = 0, minor = 0;
    if (!x || !XDamageQueryExtension(x, &damageEvent, &damageError) || !XTestQueryExtension(x, &xtest, &xtest, &major, &minor)) {
        std::fprintf(stderr, "could not watch the program\n");
        if (later.joinable()) later.join();
        return 1;
    }
    for (auto from = Clock::now(); Clock::now() - from < launching();) poll(nullptr, 0, 200);
    report("every window closed:", sample(x, damageEvent, program, std::nullopt, "closed", home));
    if (later.joinable()) later.join();

    keys(x, {XK_Alt_L, XK_Super_L, XK_f});
    auto panel = awaitWindow(x, program.pid, "Quick Focus");
    if (!panel) {
        std::fprintf(stderr, "Alt+Super+F showed no Quick Focus panel\n");
        return 1;
    }
    report("Quick Focus open:", sample(x, damageEvent, program, panel, "quick-focus", home));

    XSetInputFocus(x, *panel, RevertToPointerRoot, CurrentTime);
    keys(x, {XK_Control_L, XK_1});
    auto dashboard = awaitWindow(x, program.pid, DashboardWindowController::windowTitle);
    if (!dashboard) {
        std::fprintf(stderr, "Ctrl+1 opened no dashboard\n");
        return 1;
    }
    keys(x, {XK_Alt_L, XK_Super_L, XK_f});   // the panel goes again
    int originX = 0, originY = 0;
    ::Window child;
    XTranslateCoordinates(x, *dashboard, DefaultRootWindow(x), 0, 0, &originX, &originY, &child);
    // The window's menu bar sits above the dashboard's content.
    XWindowAttributes attributes;
    XGetWindowAttributes(x, *dashboard, &attributes);
    const double bar = std::max(0.0, attributes.height - DashboardWindowController::contentSize.height);
    bool met = true;
    std::map<DashboardSection, Figures> pages;
    for (DashboardSection section : allDashboardSections) {
        auto row = rows.find(section);
        if (row == rows.end()) {
            std::fprintf(stderr, "no sidebar row for %s\n", std::string(title(section)).c_str());
            return 1;
        }
        click(x, originX + int(row->second.x), originY + int(bar + row->second.y));
        auto f = sample(x, damageEvent, program, dashboard, std::string(toString(section)), home);
        report("dashboard on " + std::string(title(section)) + ":", f);
        met = met && f.cpuPercent <= 0.25 && f.medianMainThreadMs <= 1;
        pages[section] = f;
    }
    XCloseDisplay(x);
    if (sound != "none") {
        auto clients = server.pactlOutput({"list", "clients"});
        std::printf("the program joined the sound server: %s\n",
                    clients && clients->find("application.name = \"ORVANE\"") != std::string::npos ? "yes" : "NO");
    }
    // Each page's middle second against the other pages' of the same run: they tick the same
    // clock, so none should cost much more than the rest, however fast the machine.
    for (const auto& [section, f] : pages) {
        double others = 0;
        for (const auto& [other, g] : pages)
            if (other != section) others += g.medianMainThreadMs;
        others /= std::max<std::size_t>(1, pages.size() - 1);
        bool within = others > 0 && f.medianMainThreadMs <= 1.2 * others;
        std::printf("%-28s main thread's middle second %.2f times the other pages' (%.2f ms), within 1.2 times: %s\n",
                    ("dashboard on " + std::string(title(section)) + ":").c_str(), others > 0 ? f.medianMainThreadMs / others : 0.0,
                    others, within ? "yes" : "NO");
        met = met && within;
    }
    std::printf("targets with the dashboard open (≤ 0.25 %%, ≤ 1 ms per tick, each page within 1.2 times the others): %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}

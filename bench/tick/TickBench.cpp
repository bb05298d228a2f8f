// A second of a running focus as the program spends it on its main thread, through its real
// windows on a private X server: the program composed in this process as main() does (the probe's
// home: 150 planted trees, a 25-minute focus started a minute before), no window manager, as
// dashboard_probe runs it. Each iteration is one second of the real run loop, so the CPU column is
// the main thread's time per second, to set beside dashboard_probe's "main thread" figure.
//
// Cases: every window closed (the wallpaper alone); the dashboard on Today, World, Progress and
// History (opened as the menu opens it, the page chosen with a click on its sidebar row); and, at
// the end, the program at rest (the focus given up, every window closed), beside idle_probe.
// Counters split the main thread's time per second (in ms) by stage:
//   update    the windows' content brought up to date: bodies, layout, the view's own image
//   paint     the damaged areas painted into the window's shared-memory image
//   image     window images taken and let go, with the pages a new one faults in
//   requests  the puts of the damaged areas and the flushes of the requests
//   events    the server's events and replies read and handled (the word that an image was read)
//   scene     the wallpaper's frames: the forest's actions run, its changes drawn into its frame
//   loop      the rest: timers and their handlers, the run loop's own waking, posted tasks
// with `updates` and `frames` the windows' updates and the scene's frames a second, `bodies` the
// dashboard's view bodies run a second,
// and `process` the whole process's CPU time per second (every thread), beside the probe's
// "CPU" share. A case runs a whole minute, as the probe samples it: the once-a-minute work (the
// wallpaper's frames, the minutes left) falls into every case once.
//
// Run by hand in Release (scripts/bench tick); not a test. `--benchmark_filter=Tick/closed` and
// the like run one case; the rest case comes last because it ends the focus.

#include "ComposedProgram.h"

#include "platform/display/FrameStages.h"
#include "session/FocusAppController.h"
#include "ui/design/DashboardSection.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>

using namespace orvane;
using platform::display::FrameStages;

namespace {

constexpr double settleSeconds = 4;
constexpr int secondsSampled = 60;

// The program, composed and launched once for every case.
struct Program {
    bench::Home home;
    std::unique_ptr<bench::ComposedProgram> composed;

    Program() {
        home.fill(true);
        composed = std::make_unique<bench::ComposedProgram>(home, false);
        if (!composed->started()) return;
        AppDelegate& delegate = composed->delegate();
        delegate.onTerminated = [this] { composed->loop.quit(); };
        composed->loop.post([&delegate] { delegate.finishLaunching(); });
        // Launch and the wallpaper's first frames.
        runFor(10);
    }
    ~Program() {
        // Torn down without the quit questions a running focus would ask.
        if (composed && composed->started()) composed->delegate().connectionLost();
    }

    bool started() const { return composed && composed->started(); }
    AppDelegate& delegate() { return composed->delegate(); }

    void runFor(double seconds) {
        bool done = false;
        auto timer = composed->loop.oneShot(seconds, [&done] { done = true; });
        composed->loop.runUntil([&done] { return done; });
    }
};

// Made on the first case's demand, and taken down before the process ends: the program's own
// process-wide caches go at exit, before anything static made after them.
std::unique_ptr<Program> shared;

Program& program() {
    if (!shared) shared = std::make_unique<Program>();
    return *shared;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The bodies the dashboard's views ran so far, when it is open.
std::uint64_t dashboardBodies(Program& p) {
    auto* dashboard = p.delegate().dashboardWindowController();
    auto* window = dashboard ? dashboard->window() : nullptr;
    auto* content = window ? dynamic_cast<platform::ui::ViewContent*>(window->content().get()) : nullptr;
    return content ? content->graph().bodiesRun() : 0;
}

// Runs the program a second at a time, counting each stage's time and the process's.
void sampleSeconds(benchmark::State& state, Program& p) {
    p.runFor(settleSeconds);
    const std::uint64_t bodies = dashboardBodies(p);
    FrameStages stages;
    FrameStages::listening = &stages;
    double processStart = bench::cpuSeconds(getpid()), mainStart = threadSeconds();
    for (auto _ : state) p.runFor(1);
    double main = threadSeconds() - mainStart;
    double process = bench::cpuSeconds(getpid()) - processStart;
    FrameStages::listening = nullptr;
    auto perSecond = [&](double seconds) { return benchmark::Counter(1000 * seconds, benchmark::Counter::kAvgIterations); };
    const char* names[] = {"update", "paint", "image", "requests", "events", "scene"};
    double staged = 0;
    for (int stage = 0; stage < FrameStages::count; ++stage) {
        state.counters[names[stage]] = perSecond(stages.seconds[stage]);
        staged += stages.seconds[stage];
    }
    state.counters["loop"] = perSecond(main - staged);
    // How often the windows' content was brought up to date, and scene frames drawn, a second.
    state.counters["updates"] = benchmark::Counter(double(stages.passes[FrameStages::update]), benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(double(stages.passes[FrameStages::scene]), benchmark::Counter::kAvgIterations);
    state.counters["bodies"] = benchmark::Counter(double(dashboardBodies(p) - bodies), benchmark::Counter::kAvgIterations);
    state.counters["process"] = perSecond(process);
}

void Tick(benchmark::State& state, int page) {
    Program& p = program();
    if (!p.started()) {
        state.SkipWithError("the program could not be composed");
        return;
    }
    AppDelegate& delegate = p.delegate();
    if (page < 0) {
        if (auto* dashboard = delegate.dashboardWindowController()) dashboard->closeWindow();
    } else {
        if (!delegate.dashboardWindowController() || !delegate.dashboardWindowController()->window())
            delegate.perform(MenuAction::openDashboard);
        p.runFor(1);
        auto section = allDashboardSections[static_cast<std::size_t>(page)];
        if (!delegate.dashboardWindowController() ||
            !bench::clickInDashboard(*delegate.dashboardWindowController(), std::string(title(section)))) {
            state.SkipWithError("no sidebar row to click");
            return;
        }
    }
    sampleSeconds(state, p);
}

void TickAtRest(benchmark::State& state) {
    Program& p = program();
    if (!p.started()) {
        state.SkipWithError("the program could not be composed");
        return;
    }
    if (auto* dashboard = p.delegate().dashboardWindowController()) dashboard->closeWindow();
    if (auto* controller = p.delegate().controller(); controller && !controller->isIdle()) controller->cancelSession();
    sampleSeconds(state, p);
}

void registerCases() {
    auto tick = [](const std::string& name, int page) {
        benchmark::RegisterBenchmark(("Tick/" + name).c_str(), [page](benchmark::State& state) { Tick(state, page); })
            ->Iterations(secondsSampled)
            ->Unit(benchmark::kMillisecond);
    };
    tick("closed", -1);
    for (std::size_t page = 0; page < allDashboardSections.size(); ++page) {
        if (allDashboardSections[page] == DashboardSection::settings) continue;
        tick(std::string(title(allDashboardSections[page])), int(page));
    }
    benchmark::RegisterBenchmark("Tick/rest", TickAtRest)->Iterations(secondsSampled)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    registerCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    shared.reset();
    benchmark::Shutdown();
    return 0;
}

// One second of a running focus with a window of the program open: the controller's tick, the
// view graph's update, and the damaged areas drawn again into the window's kept image, as the
// window does it. The dashboard is shown on each of its pages, at its window's size, over the
// stored ten years; the popover at its own size. Counters: the area drawn again per tick (square
// points), how many rectangles it came in and the bodies it ran. Each case runs twice: as the program runs it (only the
// views that read what changed run their bodies), and with every body run on each tick (the whole
// window rebuilt), for comparison.
//
// Target: at most 1 ms per tick, drawing only the clock's and the progress bar's pixels.

#include "BenchDashboard.h"
#include "../stats/StoredYears.h"

#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewGraph.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/TimerPresetEditorState.h"
#include "ui/timer/ContentView.h"
#include "ui/timer/TimerSurfaceLimits.h"
#include "updates/ReleaseNotice.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>

using namespace orvane;
using namespace orvane::platform::ui;

namespace {

// Long enough that no benchmark run reaches its end.
constexpr double focusLength = 100 * 3600;

using Window = bench::BenchWindow;

void startLongFocus(FocusAppController& c) {
    if (!c.isIdle()) c.cancelSession();
    c.beginFocusSession(focusLength, false);
}

// One second (counted by instructions on a busy machine: callgrind --toggle-collect='*tickOnce*').
[[gnu::noinline]] void tickOnce(Window& window, StoredYears& years, bool wholeWindow) {
    years.loop.advance(1);
    if (wholeWindow) window.graph.invalidate();
    window.redraw();
}

void tick(benchmark::State& state, Window& window, StoredYears& years, bool wholeWindow) {
    FocusAppController& c = *years.controller;
    // The window is already up to date with the running focus.
    years.loop.advance(1);
    window.redraw();
    window.drawnArea = window.drawnRects = 0;
    const auto bodies = window.graph.bodiesRun();
    for (auto _ : state) tickOnce(window, years, wholeWindow);
    state.counters["drawnPoints2"] = benchmark::Counter(window.drawnArea, benchmark::Counter::kAvgIterations);
    state.counters["drawnRects"] = benchmark::Counter(window.drawnRects, benchmark::Counter::kAvgIterations);
    state.counters["bodies"] = benchmark::Counter(static_cast<double>(window.graph.bodiesRun() - bodies), benchmark::Counter::kAvgIterations);
    c.cancelSession();
}

void DashboardTick(benchmark::State& state) {
    StoredYears& years = storedYears();
    FocusAppController& c = *years.controller;
    startLongFocus(c);
    DashboardNavigationState navigation;
    auto section = allDashboardSections[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(title(section)) + (state.range(1) ? ", whole window rebuilt" : ""));
    DashboardView dashboard = bench::dashboardOn(c, section, navigation);
    Window window(View(dashboard), Size{1320, 820}, years.loop);
    tick(state, window, years, state.range(1) != 0);
}
BENCHMARK(DashboardTick)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

// The tray's popover over the stored years, in a window of its own size.
struct Popover {
    TimerSurfaceLimits limits;
    platform::UserDefaults defaults;
    platform::FakeProcessRunner runner;
    ReleaseNotice notice;
    ContentView content;
    Window window;

    explicit Popover(StoredYears& years)
        : notice("1.0.0", 1, defaults, runner, years.loop),
          content{*years.controller, limits, notice, [](DashboardNavigationState::Destination) {}, [] {}, [] {}, [](platform::display::Size) {}},
          window(View(content), content.startSurfaceSize({320, 326}), years.loop) {}
};

void PopoverTick(benchmark::State& state) {
    StoredYears& years = storedYears();
    FocusAppController& c = *years.controller;
    startLongFocus(c);
    Popover popover(years);
    Window& window = popover.window;
    if (state.range(0)) state.SetLabel("whole window rebuilt");
    tick(state, window, years, state.range(0) != 0);
}
BENCHMARK(PopoverTick)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Callgrind: --toggle-collect='*ringStep*'.
[[gnu::noinline]] int ringStep(Window& window, StoredYears& years) {
    years.loop.advance(25);
    window.redraw();
    int frames = 0;
    for (; window.graph.isAnimating(); ++frames) {
        years.loop.advance(1.0 / 60);
        window.redraw();
    }
    return frames;
}

// A step of the popover's progress ring during a 25-minute focus: the ring moves a sixtieth every
// 25 s and animates there over a few frames (drawn at 60 a second, as the window asks for them).
// Counters: the frames of the step and the area they drew again.
void PopoverRingStep(benchmark::State& state) {
    StoredYears& years = storedYears();
    FocusAppController& c = *years.controller;
    if (!c.isIdle()) c.cancelSession();
    c.beginFocusSession(25 * 60, false);
    Popover popover(years);
    Window& window = popover.window;
    window.redraw();
    window.drawnArea = 0;
    double frames = 0;
    int steps = 0;
    for (auto _ : state) {
        // The session ends after sixty steps: a new one starts, out of the measurement.
        if (++steps == 55) {
            state.PauseTiming();
            c.cancelSession();
            c.beginFocusSession(25 * 60, false);
            window.redraw();
            steps = 0;
            state.ResumeTiming();
        }
        frames += ringStep(window, years);
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["drawnPoints2"] = benchmark::Counter(window.drawnArea, benchmark::Counter::kAvgIterations);
    c.cancelSession();
}
BENCHMARK(PopoverRingStep)->Unit(benchmark::kMillisecond);

} // namespace

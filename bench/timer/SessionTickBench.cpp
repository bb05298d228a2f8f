// One second of a running focus as the user sees it: the clock state publishes, the surface's
// graph updates, and the window draws what changed. The popover's session panel (380 wide) and
// the dashboard's in-progress page (1400 × 900). "damaged_px" is the area redrawn per tick, in
// points; it stays within the clock's text (and the ring, on the ticks that move the progress).
// A run longer than the session starts a new one before the session would end, outside the
// timing: a completion is not a tick.

#include "persistence/WorldStore.h"
#include "platform/display/HeadlessHost.h"
#include "platform/foundation/Paths.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/ViewContent.h"
#include "session/FocusAppController.h"
#include "ui/timer/FocusInProgressView.h"
#include "ui/timer/TimerSessionPanel.h"
#include "ui/timer/TimerSurfaceLimits.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

using namespace orvane;
using namespace orvane::platform::ui;

namespace {

struct RunningFocus {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("orvane-timer-bench-" + std::to_string(::getpid()));
    platform::ManualRunLoop loop{platform::Date::fromUnixSeconds(1'772'460'000)};
    std::unique_ptr<WorldStore> store;
    std::unique_ptr<FocusAppController> controller;
    TimerSurfaceLimits limits;

    RunningFocus() {
        if (const char* dir = std::getenv("ORVANE_RESOURCE_DIR")) platform::paths::setResourceDirectory(dir);
        FontLibrary::shared().registerBundledFonts();
        std::filesystem::remove_all(folder);
        store = std::make_unique<WorldStore>(folder);
        FocusAppController::Collaborators collaborators;
        collaborators.loop = &loop;
        controller = std::make_unique<FocusAppController>(*store, std::move(collaborators));
        controller->startFocus();
        loop.advance(2);
        limits.availableSize.set({440, 900});
    }
    // Seconds left of the running session.
    double remaining() {
        const auto& session = controller->activeSession().get();
        return session ? session->remainingSeconds(loop.clock().now()) : 0;
    }
    void startAgain() {
        controller->cancelSession();
        controller->startFocus();
        loop.advance(2);
    }
    ~RunningFocus() {
        controller.reset();
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

void tick(benchmark::State& state, View view, platform::display::Size size, RunningFocus& focus) {
    platform::display::HeadlessHost host(focus.loop);
    auto content = std::make_shared<ViewContent>(std::move(view), Environment{}.withRunLoop(focus.loop));
    auto window = host.createWindow(platform::display::WindowOptions::normal("Session", size));
    window->setContent(content);
    window->show();
    focus.loop.runUntilIdle();
    double damaged = 0;
    double left = focus.remaining();
    for (auto _ : state) {
        if (--left < 2) {
            state.PauseTiming();
            focus.startAgain();
            window->displayIfNeeded();
            left = focus.remaining();
            state.ResumeTiming();
        }
        focus.loop.advance(1);
        window->displayIfNeeded();
        for (const auto& area : window->lastDamage()) damaged += area.area();
    }
    state.counters["damaged_px"] = benchmark::Counter(damaged, benchmark::Counter::kAvgIterations);
}

void BM_PopoverSessionPanelTick(benchmark::State& state) {
    RunningFocus focus;
    FocusAppController& c = *focus.controller;
    tick(state, TimerSessionPanel{c, focus.limits, {}, {}, {}, {}, {}}, {380, 520}, focus);
}
BENCHMARK(BM_PopoverSessionPanelTick)->Unit(benchmark::kMillisecond);

void BM_InProgressPageTick(benchmark::State& state) {
    RunningFocus focus;
    tick(state, FocusInProgressView{*focus.controller, {}}, {1400, 900}, focus);
}
BENCHMARK(BM_InProgressPageTick)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

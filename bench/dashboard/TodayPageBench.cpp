// The Today page over ten years of use (about 58,000 sessions and 29,000 world objects), rebuilt
// and laid out at the dashboard window's size, as on every publish of the controller (once a
// second during an automatic-start countdown). Target: at most 10 ms per rebuild.

#include "persistence/WorldStore.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/ViewDriver.h"
#include "session/FocusAppController.h"
#include "ui/dashboard/TodayDashboardView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace orvane;

namespace {

struct TenYears {
    platform::ManualRunLoop loop{Date::fromUnixSeconds(1'717'250'000)};   // June 2024, an afternoon
    WorldStore store;
    std::unique_ptr<FocusAppController> controller;
    std::unique_ptr<platform::ui::ViewDriver> driver;

    TenYears() {
        std::mt19937_64 random(2024);
        const Date now = loop.clock().now();
        const auto projects = FocusProject::defaultProjects();
        // Sixteen sessions a day, every second one a focus, nearly all of those completed with their tree.
        for (int day = 0; day < 3652; ++day)
            for (int n = 0; n < 16; ++n) {
                FocusSession s;
                s.id = UUID::random();
                s.projectId = projects[random() % projects.size()].id;
                s.startedAt = now - day * 86400.0 - 3600.0 * (n + 1);
                s.kind = n % 2 == 0 ? SessionKind::focus : SessionKind::shortBreak;
                s.plannedDurationSeconds = s.actualDurationSeconds = s.runtimeDurationSeconds = 1500;
                s.endedAt = s.startedAt + 1500;
                s.status = random() % 20 == 0 ? SessionStatus::cancelled : SessionStatus::completed;
                if (s.kind == SessionKind::focus && s.status == SessionStatus::completed) {
                    WorldObject o;
                    o.id = UUID::random();
                    o.createdAt = *s.endedAt;
                    o.createdFromSessionId = s.id;
                    o.treeSpeciesID = random() % 2 ? "oak" : "birch";
                    o.growthStage = 5;
                    s.generatedObjectId = o.id;
                    store.upsertWorldObject(o);
                }
                store.upsertSession(s);
            }
        store.save();
        FocusAppController::Collaborators c;
        c.loop = &loop;
        controller = std::make_unique<FocusAppController>(store, std::move(c));
        TodayDashboardView page{.controller = *controller, .calendar = platform::Calendar::current()};
        driver = std::make_unique<platform::ui::ViewDriver>(page, platform::ui::Size{1320, 820},
                                                            platform::ui::Environment{}.withRunLoop(loop));
        driver->update();
    }
};

void TodayPageBench(benchmark::State& state) {
    static TenYears tenYears;
    FocusAppController& c = *tenYears.controller;
    bool throttled = false;
    for (auto _ : state) {
        // Any publish rebuilds the page; this one changes nothing it shows.
        c.setRenderingThrottled(throttled = !throttled);
        tenYears.driver->update();
        benchmark::DoNotOptimize(tenYears.driver->root().frame());
    }
    state.counters["sessions"] = static_cast<double>(c.sessionHistory().get().size());
    state.counters["objects"] = static_cast<double>(c.worldState().get().objects.size());
}
BENCHMARK(TodayPageBench)->Unit(benchmark::kMillisecond);

} // namespace

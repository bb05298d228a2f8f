// The store at the size of years of daily use: 60,000 sessions and 30,000 planted trees. What a
// launch reads, the store alone and as the controller reads it; what one completed session costs,
// whole, its commit alone and through the controller with its reloads; and one saved step of a
// volume drag.

#include "audio/FocusSoundController.h"
#include "audio/SpotifyPlaybackController.h"
#include "diagnostics/AppDiagnostics.h"
#include "model/presets/ActiveTimerPresetRun.h"
#include "model/presets/TimerPreset.h"
#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/settings/AppPreferences.h"
#include "model/settings/PomodoroSettings.h"
#include "model/settings/WallpaperSettings.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/TaskIntegrationState.h"
#include "model/world/FocusStats.h"
#include "model/world/WorldObject.h"
#include "model/world/WorldState.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/ManualRunLoop.h"
#include "session/FocusAppController.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ctime>
#include <unistd.h>

using namespace orvane;

namespace {

double threadCPUSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr int kSessions = 60'000;
constexpr int kObjects = 30'000;

struct Services {
    platform::FakeClock clock{Date(800'000'000)};
    platform::CapturingSystemLog log;
    AppDiagnostics diagnostics{nullptr, false, &clock, &log};

    WorldStoreEnvironment environment() {
        WorldStoreEnvironment e;
        e.diagnostics = &diagnostics;
        e.clock = &clock;
        return e;
    }
};

// A store folder filled once per process: every other focus session planted a tree (30,000), the
// rest are breaks and cancelled sessions; a tenth of the focus sessions name a task.
class FilledStore {
public:
    FilledStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-store-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        auto store = open();
        Date start(700'000'000);
        int objects = 0;
        for (int i = 0; i < kSessions; ++i) {
            FocusSession s;
            s.id = UUID::random();
            s.startedAt = start + 1800.0 * i;
            s.plannedDurationSeconds = s.runtimeDurationSeconds = 1500;
            s.actualDurationSeconds = 1500;
            s.endedAt = s.startedAt + 1500;
            s.status = SessionStatus::completed;
            s.kind = i % 2 == 0 ? SessionKind::focus : (i % 8 == 1 ? SessionKind::longBreak : SessionKind::shortBreak);
            if (s.kind == SessionKind::focus && objects < kObjects) {
                auto slot = ForestLayoutCatalog::placementSlot(objects, std::nullopt);
                WorldObject o;
                o.id = UUID::random();
                o.createdAt = *s.endedAt;
                o.createdFromSessionId = s.id;
                o.placementId = slot.placementId;
                o.positionX = slot.x;
                o.positionY = slot.y;
                o.growthStage = 5;
                o.plannedDurationSeconds = 1500;
                s.generatedObjectId = o.id;
                s.focusIntention = "Chapter " + std::to_string(i % 40);
                store->upsertWorldObject(o);
                ++objects;
                if (objects % 10 == 0) {
                    ExternalTaskReference task;
                    task.taskID = "task-" + std::to_string(i);
                    task.listID = "inbox";
                    task.title = "Write section " + std::to_string(i);
                    task.listTitle = "Inbox";
                    store->saveSessionTask(task, s);
                }
            } else if (s.kind == SessionKind::focus) {
                s.status = SessionStatus::cancelled;
                s.actualDurationSeconds = 600;
            }
            store->upsertSession(s);
        }
        for (int i = 0; i < 8; ++i) {
            TimerPreset p;
            p.id = UUID::random();
            p.name = "Routine " + std::to_string(i);
            p.projectID = FocusProject::defaultProjects().front().id;
            p.sortOrder = i;
            store->upsertTimerPreset(p);
        }
        store->save();
        store->savePomodoroSettings(PomodoroSettings{});
        WallpaperSettings wallpaper;
        wallpaper.canvasLayoutsByDisplay["DP-1"] = WallpaperCanvasLayout{};
        store->saveWallpaperSettings(wallpaper);
        store->saveTaskIntegrationState(TaskIntegrationState{});
        store->completeOnboarding(true);
    }
    ~FilledStore() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::unique_ptr<WorldStore> open() { return std::make_unique<WorldStore>(folder_, services_.environment()); }

    static FilledStore& shared() {
        static FilledStore store;
        return store;
    }

private:
    std::filesystem::path folder_;
    Services services_;
};

// Everything the controller and the task coordinator read at launch, each once.
void loadEverything(WorldStore& store, benchmark::State& state) {
    auto sessions = store.loadSessions();
    auto objects = store.loadWorldObjects();
    auto stats = FocusStats::rebuild(sessions, objects, platform::Calendar::current());
    benchmark::DoNotOptimize(stats);
    benchmark::DoNotOptimize(store.loadPomodoroSettings());
    benchmark::DoNotOptimize(store.loadWallpaperSettings());
    benchmark::DoNotOptimize(store.loadProjects(true));
    benchmark::DoNotOptimize(store.loadProjects(false));
    benchmark::DoNotOptimize(store.loadAppPreferences());
    auto run = store.loadActiveTimerPresetRun();
    benchmark::DoNotOptimize(store.loadActiveSession(run ? run->currentSessionID : std::nullopt, run.has_value(),
                                                     Date(800'000'000)));
    benchmark::DoNotOptimize(store.loadTimerPresets());
    benchmark::DoNotOptimize(store.loadOnboardingState());
    benchmark::DoNotOptimize(store.isDisplaySetupCompleted());
    benchmark::DoNotOptimize(store.loadTaskIntegrationState());
    benchmark::DoNotOptimize(store.loadSessionTasks());
    if (sessions.size() < kSessions || objects.size() != kObjects) state.SkipWithError("the store lost rows");
}

void BM_OpenAndLoadAtLaunch(benchmark::State& state) {
    auto& filled = FilledStore::shared();
    for (auto _ : state) {
        auto store = filled.open();
        loadEverything(*store, state);
    }
}
BENCHMARK(BM_OpenAndLoadAtLaunch)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// A controller as the program builds one over the store, with the run loop and diagnostics of a
// benchmark; the rest are the controller's own defaults.
struct ControllerOverStore {
    platform::ManualRunLoop loop;
    platform::CapturingSystemLog log;
    AppDiagnostics diagnostics{nullptr, false, &loop.fakeClock(), &log};
    std::unique_ptr<FocusAppController> controller;

    explicit ControllerOverStore(WorldStore& store) {
        FocusAppController::Collaborators c;
        c.loop = &loop;
        c.diagnostics = &diagnostics;
        c.spotify = std::make_unique<SpotifyPlaybackController>(nullptr, false, &loop);
        controller = std::make_unique<FocusAppController>(store, std::move(c));
    }
};

// Opening the store and everything the controller reads while it is built: the launch as a user
// waits for it.
void BM_OpenAndLoadAsTheControllerAsks(benchmark::State& state) {
    auto& filled = FilledStore::shared();
    for (auto _ : state) {
        auto store = filled.open();
        ControllerOverStore launched(*store);
        if (launched.controller->sessionHistory().get().size() < kSessions) state.SkipWithError("the store lost rows");
    }
}
BENCHMARK(BM_OpenAndLoadAsTheControllerAsks)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Open(benchmark::State& state) {
    auto& filled = FilledStore::shared();
    for (auto _ : state) benchmark::DoNotOptimize(filled.open());
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The full check of the indexes against their tables, which the program runs once the launch is
// over, on a thread and a connection of its own: no part of the launch above.
void BM_CheckIndexesAfterLaunch(benchmark::State& state) {
    auto store = FilledStore::shared().open();
    for (auto _ : state)
        if (store->checkIndexes() || store->readErrorMessage()) state.SkipWithError("the check found damage");
}
BENCHMARK(BM_CheckIndexesAfterLaunch)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadSessions(benchmark::State& state) {
    auto store = FilledStore::shared().open();
    for (auto _ : state) benchmark::DoNotOptimize(store->loadSessions());
}
BENCHMARK(BM_LoadSessions)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadWorldObjects(benchmark::State& state) {
    auto store = FilledStore::shared().open();
    for (auto _ : state) benchmark::DoNotOptimize(store->loadWorldObjects());
}
BENCHMARK(BM_LoadWorldObjects)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// One completion as the controller makes it: session and tree in one save, then the world as
// stored (every tree, and the focus total over every session).
FocusSession completion(Date at, WorldObject& tree) {
    FocusSession s;
    s.id = UUID::random();
    s.startedAt = at;
    s.endedAt = at + 1500;
    s.plannedDurationSeconds = s.runtimeDurationSeconds = s.actualDurationSeconds = 1500;
    s.status = SessionStatus::completed;
    tree = WorldObject{};
    tree.id = UUID::random();
    tree.createdAt = *s.endedAt;
    tree.createdFromSessionId = s.id;
    tree.placementId = "bench";
    tree.growthStage = 5;
    return s;
}

void BM_CompletedSessionWhole(benchmark::State& state) {
    auto store = FilledStore::shared().open();
    Date at(900'000'000);
    for (auto _ : state) {
        WorldObject tree;
        auto session = completion(at, tree);
        at += 1800;
        benchmark::DoNotOptimize(store->recordCompletedSession(session, tree));
    }
}
BENCHMARK(BM_CompletedSessionWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The same completion's commit alone, with its fsync; staging is left out of the time.
void BM_CompletedSessionCommit(benchmark::State& state) {
    auto store = FilledStore::shared().open();
    Date at(950'000'000);
    for (auto _ : state) {
        WorldObject tree;
        auto session = completion(at, tree);
        at += 1800;
        session.generatedObjectId = tree.id;
        store->upsertWorldObject(tree);
        store->upsertSession(session);
        auto begin = std::chrono::steady_clock::now();
        store->save();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
}
BENCHMARK(BM_CompletedSessionCommit)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

// A focus session completed through the controller: its store write with the durable commit and
// everything the controller then brings up to date (world, history, statistics, the next break).
// Starting each session and its running seconds are left out of the time.
void BM_CompletedFocusWithReloads(benchmark::State& state) {
    auto store = FilledStore::shared().open();
    ControllerOverStore launched(*store);
    auto& controller = *launched.controller;
    double cpu = 0;
    for (auto _ : state) {
        controller.startFocus();
        if (!controller.activeSession().get()) state.SkipWithError("the focus did not start");
        double length = controller.activeSession().get()->plannedDurationSeconds;
        std::size_t before = controller.sessionHistory().get().size();
        // The seconds of the session tick by untimed; only its last one, which completes it, counts.
        launched.loop.advance(length - 0.5);
        auto begin = std::chrono::steady_clock::now();
        double cpuBegin = threadCPUSeconds();
        launched.loop.advance(1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        cpu += threadCPUSeconds() - cpuBegin;
        if (controller.sessionHistory().get().size() != before + 1) state.SkipWithError("the focus did not complete");
    }
    // The main thread's own time in the completion, which other programs on the machine disturb
    // less than the wall time.
    state.counters["completion_cpu_ms"] = benchmark::Counter(cpu * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CompletedFocusWithReloads)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

// One step of a volume drag on the Sound page: the changed level saved through the session
// controller, over the full store. Must stay well under a frame (16 ms at 60 Hz).
static void BM_SaveOneVolumeStep(benchmark::State& state) {
    auto store = FilledStore::shared().open();
    platform::ManualRunLoop loop;
    platform::CapturingSystemLog log;
    AppDiagnostics diagnostics{nullptr, false, &loop.fakeClock(), &log};
    FocusAppController::Collaborators c;
    c.loop = &loop;
    c.diagnostics = &diagnostics;
    c.spotify = std::make_unique<SpotifyPlaybackController>(nullptr, false, &loop);
    FocusAppController controller(*store, std::move(c));
    controller.focusSound().output.set(FocusSoundOutput{"speakers", "Speakers"});
    int step = 0;
    for (auto _ : state) {
        // Every step a different level, as a drag gives.
        double level = 0.2 + 0.6 * ((step++ % 100) / 100.0);
        if (!controller.updateFocusSoundSettings("speakers", level)) state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveOneVolumeStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

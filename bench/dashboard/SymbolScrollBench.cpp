// What the symbols of a list cost while it scrolls under an animation, every frame drawn as the
// window draws it (the damaged areas only), at scale 1 and 2: the task picker's list following its
// highlight down and up (the arrow keys), the tree picker's strip stepping three trees on and
// back, and Settings' detail on the Projects page scrolling to a project's editor as it opens and
// back to the list as it closes. The symbols composite from their kept pixels ("kept"), beside the
// same scrolls with every symbol drawn from its paths ("paths"). The frames come 14 to 19 ms
// apart, as a busy window's do, so the lists stop at places of every fraction of a pixel. Counters
// per scroll: the frames, the symbols drawn from their paths into pixels kept (`drawn`) and those
// found kept (`kept`), once the list went there and back once.
//
// And a symbol alone: drawn from its paths, found kept, and drawn into pixels to keep (a miss).
//
// Target: kept no dearer than the paths once the lists have moved a little; a miss at most a few
// times the paths (it happens once per symbol and quarter of a pixel).

#include "../stats/StoredYears.h"
#include "BenchDashboard.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/IconPainter.h"
#include "platform/ui/detail/SymbolImages.h"
#include "platform/ui/nodes/ImageNode.h"
#include "platform/ui/nodes/TextFieldNode.h"
#include "platform/ui/nodes/TextNode.h"
#include "tasks/FakeTaskProvider.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/tasks/TaskPickerView.h"
#include "ui/timer/PlantingTimerHero.h"
#include "world/theme/ForestTheme.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

using namespace orvane;
using namespace orvane::platform::ui;
using platform::ui::detail::SymbolImages;
namespace display = orvane::platform::display;

namespace {

Node* find(Node& node, const std::function<bool(Node&)>& match) {
    if (match(node)) return &node;
    for (auto& child : node.children())
        if (Node* found = find(*child, match)) return found;
    return nullptr;
}

// A view in a window of its own at a scale, on a loop, drawn frame by frame as the window draws it.
struct ScaledWindow {
    std::function<void(double)> advance;
    bench::BenchWindow window;
    ViewGraph& graph = window.graph;
    unsigned frameNumber = 0;

    ScaledWindow(View root, Size size, double scale, platform::RunLoop& loop, std::function<void(double)> advance)
        : advance(std::move(advance)), window(std::move(root), size, loop, scale) {
        settle();
    }

    void draw() { window.redraw(); }
    void settle() {
        for (int i = 0; i < 20; ++i) {
            draw();
            if (!graph.isAnimating() && !graph.needsUpdate()) return;
            step();
        }
    }
    // The next frame, 14 to 19 ms on.
    void step() { advance((14 + (++frameNumber * 7) % 6) / 1000.0); }
    // Every frame of what was just started, until nothing moves; the frames drawn.
    int framesUntilStill() {
        int frames = 0;
        for (; frames < 400; ++frames) {
            draw();
            if (!graph.isAnimating() && !graph.needsUpdate()) break;
            step();
        }
        return frames;
    }
    Point centreOfText(const std::string& text) {
        graph.update();
        Node* found = find(*graph.root(), [&](Node& n) {
            auto* t = dynamic_cast<TextNode*>(&n);
            return t && t->string() == text;
        });
        if (!found) throw std::logic_error("no text " + text);
        return {found->frame().midX(), found->frame().midY()};
    }
};

int key(ScaledWindow& window, std::uint32_t keysym) {
    display::KeyEvent e;
    e.keysym = keysym;
    window.graph.keyEvent(e);
    return window.framesUntilStill();
}

// Forty open tasks in three lists, a few of them due.
struct Tasks {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("orvane-symbol-bench-" + std::to_string(::getpid()));
    StoredYears& years = storedYears();
    std::unique_ptr<WorldStore> store;
    std::unique_ptr<TaskSyncCoordinator> sync;

    Tasks() {
        std::filesystem::remove_all(folder);
        store = std::make_unique<WorldStore>(folder);
        TaskIntegrationState state;
        state.isConnected = true;
        state.listIDs = {"inbox", "home", "errands"};
        const std::string lists[] = {"inbox", "home", "errands"};
        for (int i = 0; i < 40; ++i) {
            ExternalTask task;
            task.reference.taskID = "task-" + std::to_string(i);
            task.reference.listID = task.reference.listTitle = lists[i % 3];
            task.reference.title = "Chapter " + std::to_string(i) + " notes and sources";
            task.canComplete = task.canReopen = true;
            if (i % 4 == 0) task.dueDate = years.loop.clock().now() + 3600.0 * (i - 20);
            state.cache.push_back(std::move(task));
        }
        // The task lists as the desktop's task service would hand them over.
        auto provider = std::make_unique<testing::FakeTaskProvider>(years.loop);
        provider->taskLists = {{"errands", "Errands", std::nullopt, 13}, {"home", "Home", std::nullopt, 13}, {"inbox", "Inbox", "#D67E6F", 14}};
        provider->allTasks = state.cache;
        store->saveTaskIntegrationState(state);
        sync = std::make_unique<TaskSyncCoordinator>(*store, years.loop, std::move(provider));
        sync->refresh();
        years.loop.runUntilIdle();
        if (sync->openTasks().size() != 40) throw std::logic_error("the tasks are not open");
    }
    ~Tasks() {
        sync.reset();
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

Tasks& tasks() {
    static Tasks shared;
    return shared;
}

enum class Place { taskPicker, treePicker, settingsDetail };

// One scroll of the place, there and back by turns, with the symbols kept or drawn from paths.
void SymbolsWhileScrolling(benchmark::State& state) {
    const auto place = static_cast<Place>(state.range(0));
    const double scale = static_cast<double>(state.range(1));
    const bool kept = state.range(2) == 1;
    StoredYears& years = storedYears();
    DashboardNavigationState navigation;
    auto advance = [&years](double seconds) { years.loop.advance(seconds); };
    std::unique_ptr<ScaledWindow> window;
    std::function<int(bool)> scroll;
    PlantingTimerHero hero;
    auto projects = std::make_shared<ProjectEditorState>();
    // `count` presses of a key there, of the other way back.
    auto presses = [&window](std::uint32_t there, std::uint32_t back, int count) {
        return [&window, there, back, count](bool forth) {
            int frames = 0;
            for (int i = 0; i < count; ++i) frames += key(*window, forth ? there : back);
            return frames;
        };
    };
    switch (place) {
    case Place::taskPicker: {
        state.SetLabel(std::string("task picker, ") + (kept ? "kept" : "paths"));
        window = std::make_unique<ScaledWindow>(View(TaskPickerView{tasks().sync.get(), std::nullopt, TaskPickerView::Presentation::popover}),
                                                Size{380, 560}, scale, years.loop, advance);
        // The keyboard in the search field, as the picker opens.
        Node* field = find(*window->graph.root(), [](Node& n) { return dynamic_cast<TextFieldNode*>(&n) != nullptr; });
        if (!field) throw std::logic_error("no search field");
        window->graph.focus(*field, FocusReason::keyboard);
        window->framesUntilStill();
        scroll = presses(display::keys::down, display::keys::up, 16);
        break;
    }
    case Place::treePicker: {
        state.SetLabel(std::string("tree picker, ") + (kept ? "kept" : "paths"));
        const TreeSpecies& species = ForestTheme::active().treeSpecies.front();
        hero.state = FloatingTimerPresentation::HeroState::planting(species);
        window = std::make_unique<ScaledWindow>(View(hero), Size{320, 300}, scale, years.loop, advance);
        const Point label = window->centreOfText(species.name);
        window->graph.pointerEvent(bench::pointerAt(display::PointerEvent::Kind::press, label));
        window->graph.pointerEvent(bench::pointerAt(display::PointerEvent::Kind::release, label));
        window->framesUntilStill();
        scroll = presses(display::keys::right, display::keys::left, 3);
        break;
    }
    case Place::settingsDetail: {
        state.SetLabel(std::string("Settings' detail, ") + (kept ? "kept" : "paths"));
        DashboardView dashboard = bench::dashboardOn(*years.controller, DashboardSection::settings, navigation);
        dashboard.projectEditorState = projects;
        window = std::make_unique<ScaledWindow>(View(dashboard), Size{1320, 820}, scale, years.loop, advance);
        // The Projects page, its new project's editor closed.
        navigation.post(DashboardNavigationState::Destination::newProject);
        window->framesUntilStill();
        projects->draft.set(std::nullopt);
        projects->originalDraft.set(std::nullopt);
        window->framesUntilStill();
        const FocusProject project = years.controller->projects().get().front();
        scroll = [&window, projects, project](bool open) {
            const std::optional<ProjectDraft> draft = open ? std::optional(ProjectDraft{.project = project, .isNew = false, .pendingFolderURL = std::nullopt}) : std::nullopt;
            projects->originalDraft.set(draft);
            projects->draft.set(draft);
            return window->framesUntilStill();
        };
        break;
    }
    }
    SymbolImages& images = SymbolImages::shared();
    images.clear();
    images.setKeeping(kept);
    // Once there and back first: what the first scroll alone lays out and loads is not measured.
    scroll(true);
    scroll(false);
    const auto drawnBefore = images.drawings(), keptBefore = images.hits();
    double frames = 0;
    bool there = true;
    for (auto _ : state) {
        frames += scroll(there);
        there = !there;
    }
    images.setKeeping(true);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["drawn"] = benchmark::Counter(double(images.drawings() - drawnBefore), benchmark::Counter::kAvgIterations);
    state.counters["kept"] = benchmark::Counter(double(images.hits() - keptBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(SymbolsWhileScrolling)
    ->ArgNames({"place", "scale", "kept"})
    ->ArgsProduct({{0, 1, 2}, {1, 2}, {0, 1}})
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

// One symbol of a sidebar row (14 points, medium), at scale 2.
void SymbolAlone(benchmark::State& state) {
    const int way = static_cast<int>(state.range(0));
    state.SetLabel(way == 0 ? "paths" : way == 1 ? "kept" : "drawn to keep");
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, 2, 2);
    DrawContext context(cr, 2);
    const RGBA color{0.95, 0.91, 0.80, 1};
    SymbolImages images;
    const Rect box(6.3, 8.1, 16.8, 16.8);
    for (auto _ : state) {
        if (way == 2) images.clear();
        if (way == 0) {
            cairo_save(cr);
            cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
            IconPainter::paint(context, "checkmark.circle", box, FontWeight::medium);
            cairo_restore(cr);
        } else {
            images.paint(context, "checkmark.circle", box, FontWeight::medium, color);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
BENCHMARK(SymbolAlone)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace

// The companion's drawing costs: one frame change of the sprite drawn into its damaged rectangle
// at scale 2 (at most 0.5 ms), the pet view built and laid out again after a controller publish
// (at most 0.3 ms), and a pointer passing over the pet, its chips and foot bar fading in and out.

#include "companion/FennoluxPetAtlasCache.h"
#include "persistence/WorldStore.h"
#include "platform/display/HeadlessHost.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/ViewGraph.h"
#include "session/FocusAppController.h"
#include "ui/companion/FennoluxPetSpriteLayerView.h"
#include "ui/companion/FennoluxPetView.h"
#include "ui/companion/FennoluxPetWindowController.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace orvane;
using namespace orvane::platform::ui;

void useResources() {
    if (const char* dir = std::getenv("ORVANE_RESOURCE_DIR")) platform::paths::setResourceDirectory(dir);
}

void BM_PetFrameDraw(benchmark::State& state) {
    useResources();
    platform::ManualRunLoop loop;
    FennoluxPetSpriteLayerView layer(loop);
    auto atlas = FennoluxPetAtlasCache::shared().atlas(false);
    if (!atlas) {
        state.SkipWithError("no sprite sheet among the resources");
        return;
    }
    layer.setSpritesheet(atlas->cgImage);
    layer.apply({FennoluxPetAnimation::idle(), false, false, true});
    // The sprite's 144 × 156 points at scale 2, as the panel redraws its damaged rectangle.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 288, 312);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    for (auto _ : state) {
        layer.advanceFrame();
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        layer.draw(cr, {144, 156});
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_PetFrameDraw)->Unit(benchmark::kMicrosecond);

// A controller over a fresh store of its own and the pet's panel on the headless display, shown:
// with its own views, or with a plain view when the benchmark builds the pet view itself.
struct ShownPet {
    struct Resources {
        Resources() {
            useResources();
            FontLibrary::shared().registerBundledFonts();
        }
    };
    struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() / ("orvane-pet-bench-" + std::to_string(::getpid()));
        Folder() { std::filesystem::remove_all(path); }
        ~Folder() { std::filesystem::remove_all(path); }
    };
    static FocusAppController::Collaborators on(platform::RunLoop& loop) {
        FocusAppController::Collaborators collaborators;
        collaborators.loop = &loop;
        return collaborators;
    }

    explicit ShownPet(bool drawsItsViews) {
        if (!drawsItsViews) pet.makeContent = [] { return View(); };
        pet.show();
    }

    Resources resources;
    Folder folder;  // gone after the store
    platform::ManualRunLoop loop;
    WorldStore store{folder.path};
    FocusAppController controller{store, on(loop)};
    platform::UserDefaults defaults;
    platform::display::HeadlessHost host{loop};
    FennoluxPetWindowController pet{controller, defaults, host, loop, [] {}, [] {}};
};

void BM_PetViewRebuild(benchmark::State& state) {
    ShownPet shown(false);
    auto& loop = shown.loop;
    auto& controller = shown.controller;
    loop.runUntilIdle();
    controller.startFocus();
    loop.runUntilIdle();
    ViewGraph graph(View(FennoluxPetView{controller, shown.pet}), Environment{}.withRunLoop(loop));
    graph.setSize({220, 260});
    graph.update();
    for (auto _ : state) {
        controller.objectWillChange.emit();
        graph.update();
    }
}
BENCHMARK(BM_PetViewRebuild)->Unit(benchmark::kMicrosecond);

// A pointer passing over the pet, as it does on its way across the screen: onto the pet (the
// chips come), onto the foot bar (its handle grows), and away (both go), each for a quarter of a
// second of the panel's frames, drawn into its damaged areas on the headless display. The eyes
// look up the while (a still pose), so every draw is the hover's.
void BM_PetHoverPass(benchmark::State& state) {
    ShownPet shown(true);
    auto& loop = shown.loop;
    auto& host = shown.host;
    auto& pet = shown.pet;
    auto eyes = *FennoluxPetView::mouseLookPetCenter(pet);
    host.movePointer({eyes.x, eyes.y + 200});
    loop.advance(0.5);
    auto& panel = *pet.panel();
    auto size = pet.panelContentSize();
    using Kind = platform::display::PointerEvent::Kind;
    auto send = [&](Kind kind, platform::display::Point at) {
        platform::display::PointerEvent event;
        event.kind = kind;
        event.location = at;
        host.sendPointer(panel, event);
        loop.advance(0.25);
    };
    int draws = panel.drawCount();
    for (auto _ : state) {
        send(Kind::enter, {size.width / 2, size.height - 40});
        send(Kind::move, {size.width / 2, size.height - 14});
        send(Kind::leave, {-1, -1});
    }
    state.counters["draws"] = benchmark::Counter(panel.drawCount() - draws, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PetHoverPass)->Unit(benchmark::kMicrosecond);

} // namespace

// The companion's drawing costs: one frame change of the sprite drawn into its damaged rectangle
// at scale 2 (at most 0.5 ms), and the pet view built and laid out again after a controller
// publish (at most 0.3 ms).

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

void BM_PetViewRebuild(benchmark::State& state) {
    useResources();
    FontLibrary::shared().registerBundledFonts();
    auto folder = std::filesystem::temp_directory_path() / ("orvane-pet-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    platform::ManualRunLoop loop;
    {
        WorldStore store(folder);
        FocusAppController::Collaborators collaborators;
        collaborators.loop = &loop;
        FocusAppController controller(store, std::move(collaborators));
        platform::UserDefaults defaults;
        platform::display::HeadlessHost host(loop);
        FennoluxPetWindowController pet(controller, defaults, host, loop, [] {}, [] {});
        pet.makeContent = [] { return View(); };
        pet.show();
        loop.runUntilIdle();
        controller.startFocus();
        loop.runUntilIdle();
        ViewGraph graph(View(FennoluxPetView{controller, pet}), Environment{}.withRunLoop(loop));
        graph.setSize({220, 260});
        graph.update();
        for (auto _ : state) {
            controller.objectWillChange.emit();
            graph.update();
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PetViewRebuild)->Unit(benchmark::kMicrosecond);

} // namespace

// What an idle wallpaper costs: a render state equal to the last one handed to the scene (every
// re-evaluation of a wallpaper view that changed nothing it draws), and one frame of an unchanged
// full-screen scene (every tick of the idle wallpaper). What a new landscape costs: building it
// and drawing its first frame, with every cache emptied first (start-up, a purge after memory
// pressure) and with the caches warm (a change of theme, layout or throttling), and one sun-ray
// texture. What the forest costs on that kept landscape: a new tree (render and frame), the
// running session's progress touch-up and its frame, and one frame while a planting plays (these
// need the art: build the orvane_resources target with the benchmark). What a picture of the
// forest costs where it is handed to the desktop as its backdrop, at 1080p and 4K.

#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SceneContent.h"
#include "platform/scene/ShapeNode.h"
#include "platform/scene/SpriteNode.h"
#include "platform/system/detail/PNGWriter.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/ForestSceneRendererView.h"
#include "wallpaper/scene/ForestSceneCaches.h"
#include "wallpaper/scene/ForestWallpaperScene.h"
#include "wallpaper/textures/ForestWallpaperSunRay.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

using namespace orvane;
namespace scene = orvane::platform::scene;

namespace {

constexpr double width = 1920, height = 1080;

platform::display::Screen screen(scene::Size size = {width, height}) {
    platform::display::Screen s;
    s.displayNumber = 1;
    s.frame = s.visibleFrame = {0, 0, size.width, size.height};
    s.isPrimary = true;
    return s;
}

WallpaperRenderState forestOf(int trees) {
    WallpaperRenderState state;
    state.theme = ForestTheme::builtIn();
    state.forestLayoutID = "forest-edge";
    state.forestTreeCount = trees;
    for (int i = 0; i < trees; ++i) {
        WorldObject object;
        object.id = platform::UUID::random();
        object.createdAt = platform::Date(800000000.0 + 1800.0 * i);
        object.placementId = "forest-edge/tree-" + std::to_string(i);
        object.positionX = (i % 15) / 15.0;
        object.positionY = (i / 15) / 10.0;
        object.growthStage = 5;
        object.plannedDurationSeconds = 1500;
        object.treeSpeciesID = i % 3 == 0 ? "birch" : "oak";
        state.objects.push_back(object);
    }
    return state;
}

void UnchangedRenderState(benchmark::State& run) {
    platform::ManualRunLoop loop;
    auto forest = ForestWallpaperScene::make({width, height}, loop);
    WallpaperRenderState state = forestOf(150);
    forest->update(state);
    int renders = forest->fullRenderCount();
    for (auto _ : run) forest->update(state);
    if (forest->fullRenderCount() != renders) run.SkipWithError("an unchanged state was drawn again");
}
BENCHMARK(UnchangedRenderState)->Unit(benchmark::kMicrosecond);

void TickOfAnUnchangedScene(benchmark::State& run) {
    platform::ManualRunLoop loop;
    auto forest = ForestWallpaperScene::make({width, height}, loop);
    // A backdrop, an island and 150 trees of plain shapes stand in for the layers.
    auto sky = scene::SpriteNode::make(scene::Color{0.55, 0.72, 0.78, 1}, {width, height});
    sky->setPosition({width / 2, height / 2});
    forest->addChild(sky);
    auto island = scene::ShapeNode::make(scene::Path::polygon({{960, 900}, {1700, 540}, {960, 180}, {220, 540}}));
    island->setFillColor({0.42, 0.55, 0.29, 1});
    forest->addChild(island);
    for (int i = 0; i < 150; ++i) {
        auto crown = scene::ShapeNode::ellipse({30, 38});
        crown->setPosition({400 + (i % 15) * 75.0, 300 + (i / 15) * 50.0});
        crown->setFillColor({0.16, 0.38, 0.2, 1});
        crown->setZPosition(30 + i * 0.001);
        forest->addChild(crown);
    }
    // A desktop window of the headless host shows it, as on a 1920 × 1080 monitor.
    platform::display::HeadlessHost host(loop, {screen()});
    auto window = host.createWindow(platform::display::WindowOptions::desktop({0, 0, width, height}));
    auto content = std::make_shared<scene::SceneContent>(forest);
    window->setContent(content);
    window->show();
    ForestSceneRendererView view(loop, &host);
    view.setBounds({width, height});
    view.moveToWindow(content.get(), 1);
    view.setScene(forest);
    loop.runUntilIdle();
    int draws = window->drawCount();
    for (auto _ : run) {
        view.renderFrame();
        loop.runUntilIdle();
    }
    if (window->drawCount() != draws) run.SkipWithError("an unchanged scene was presented again");
}
BENCHMARK(TickOfAnUnchangedScene)->Unit(benchmark::kMicrosecond);

// A desktop window (1920 × 1080 unless asked otherwise) with the scene's renderer view, as on the
// desktop; scenes come and go.
struct Desktop {
    scene::Size size;
    platform::ManualRunLoop loop;
    platform::display::HeadlessHost host{loop, {screen(size)}};
    std::shared_ptr<platform::display::Window> window =
        host.createWindow(platform::display::WindowOptions::desktop({0, 0, size.width, size.height}));
    ForestSceneRendererView view{loop, &host};

    explicit Desktop(scene::Size size = {width, height}) : size(size) {}

    // A fresh scene given the state, baked and drawn once onto the window.
    void showLandscape(const WallpaperRenderState& state) {
        auto forest = ForestWallpaperScene::make({width, height}, loop);
        auto content = std::make_shared<scene::SceneContent>(forest);
        window->setContent(content);
        window->show();
        view.setBounds({width, height});
        view.moveToWindow(content.get(), 1);
        view.setScene(forest);
        forest->update(state);
        view.renderFrame();
        loop.runUntilIdle();
        view.setScene(nullptr);
    }
};

void LandscapeBuildAndFirstFrame(benchmark::State& run, bool coldCaches) {
    Desktop desktop;
    WallpaperRenderState state = forestOf(0);
    // The catalogues of layouts and dressing are made once per process, whatever the caches hold.
    desktop.showLandscape(state);
    for (auto _ : run) {
        if (coldCaches) {
            // The window lets the last scene go first: textures it still showed would otherwise
            // come back from the weak table instead of being decoded again.
            run.PauseTiming();
            desktop.window->setContent(nullptr);
            ForestRenderingCacheCoordinator::purgeAll();
            run.ResumeTiming();
        }
        desktop.showLandscape(state);
    }
    if (desktop.window->drawCount() == 0) run.SkipWithError("the landscape never reached the window");
}
BENCHMARK_CAPTURE(LandscapeBuildAndFirstFrame, ColdCaches, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LandscapeBuildAndFirstFrame, WarmCaches, false)->Unit(benchmark::kMillisecond);

// A desktop showing 150 trees on the slots of the standard grid, drawn once.
struct ForestDesktop {
    Desktop desktop;
    std::shared_ptr<ForestWallpaperScene> forest;
    std::shared_ptr<scene::SceneContent> content;
    std::vector<ForestSpawnPoint> slots;
    WallpaperRenderState state;

    explicit ForestDesktop(scene::Size size = {width, height}) : desktop(size) {
        forest = ForestWallpaperScene::make(size, desktop.loop);
        content = std::make_shared<scene::SceneContent>(forest);
        desktop.window->setContent(content);
        desktop.window->show();
        desktop.view.setBounds(size);
        desktop.view.moveToWindow(content.get(), 1);
        desktop.view.setScene(forest);
        state = forestOf(0);
        forest->update(state);
        slots = forest->landscape()->rendererSlots;
        for (int i = 0; i < 150 && std::size_t(i) < slots.size(); ++i) state.objects.push_back(planted(i));
        state.forestTreeCount = 150;
        show(state);
    }
    WorldObject planted(int i) const {
        WorldObject object;
        object.id = platform::UUID::random();
        object.createdAt = platform::Date(800000000.0 + 1800.0 * i);
        object.placementId = slots[std::size_t(i)].id;
        object.positionX = slots[std::size_t(i)].x;
        object.positionY = slots[std::size_t(i)].y;
        object.growthStage = 5;
        object.plannedDurationSeconds = 1500 + 300.0 * (i % 5);
        object.treeSpeciesID = i % 3 == 0 ? "birch" : "oak";
        return object;
    }
    void show(const WallpaperRenderState& next) {
        forest->update(next);
        desktop.view.renderFrame();
        desktop.loop.runUntilIdle();
    }
    // Without the art in the resource folder every tree sprite is skipped and the figures
    // measure an empty island.
    bool showsEveryTree() const {
        std::size_t trees = 0;
        for (const auto& node : forest->children()) trees += node->name() == "world-tree";
        return trees >= state.objects.size();
    }
};

void NewTreeOverTheKeptLandscape(benchmark::State& run) {
    ForestDesktop desktop;
    WallpaperRenderState before = desktop.state, after = desktop.state;
    after.objects.push_back(desktop.planted(150));
    after.forestTreeCount = 151;
    int landscapes = desktop.forest->landscapeRenderCount();
    int draws = desktop.desktop.window->drawCount();
    bool grown = false;
    double damaged = 0;
    for (auto _ : run) {
        desktop.show(grown ? before : after);
        grown = !grown;
        run.PauseTiming();
        for (const auto& area : desktop.desktop.window->lastDamage()) damaged = std::max(damaged, area.width * area.height);
        run.ResumeTiming();
    }
    if (!desktop.showsEveryTree()) run.SkipWithError("tree art is missing: build the orvane_resources target");
    if (desktop.forest->landscapeRenderCount() != landscapes) run.SkipWithError("the landscape was built again");
    if (desktop.desktop.window->drawCount() - draws != int(run.iterations())) run.SkipWithError("a new tree was not presented");
    // The trees, shadows and decorations re-made by the full render look as before: only the new
    // tree's neighbourhood reaches the screen.
    if (damaged > 0.02 * width * height) run.SkipWithError("more than the new tree's area was presented");
    run.counters["damaged_share"] = damaged / (width * height);
}
BENCHMARK(NewTreeOverTheKeptLandscape)->Unit(benchmark::kMillisecond);

// The forest during a session: the sprout of its tree grows at a free slot.
WallpaperRenderState focusing(const ForestDesktop& desktop) {
    WallpaperRenderState session = desktop.state;
    session.isFocusActive = true;
    WallpaperTreePreview preview;
    preview.placementId = desktop.slots[160].id;
    preview.positionX = desktop.slots[160].x;
    preview.positionY = desktop.slots[160].y;
    preview.treeSpeciesID = "oak";
    preview.progress = 0.1;
    preview.plannedDurationSeconds = 1500;
    preview.forestLayoutID = "forest-edge";
    session.preview = preview;
    return session;
}

// One second of a 25-minute session, kept within the sprout's band.
void growOneSecond(WallpaperRenderState& session) {
    session.preview->progress = session.preview->progress >= 0.45 ? 0.1 : session.preview->progress + 1.0 / 1500;
}

void ProgressOnlyUpdateAndFrame(benchmark::State& run) {
    ForestDesktop desktop;
    WallpaperRenderState session = focusing(desktop);
    desktop.show(session);
    if (!desktop.showsEveryTree()) run.SkipWithError("tree art is missing: build the orvane_resources target");
    int renders = desktop.forest->fullRenderCount();
    double damaged = 0;
    for (auto _ : run) {
        growOneSecond(session);
        desktop.show(session);
        run.PauseTiming();
        for (const auto& area : desktop.desktop.window->lastDamage()) damaged = std::max(damaged, area.width * area.height);
        run.ResumeTiming();
    }
    if (desktop.forest->fullRenderCount() != renders) run.SkipWithError("a progress change rendered fully");
    // Only the marker's neighbourhood reaches the screen, never the whole picture.
    if (damaged > 0.02 * width * height) run.SkipWithError("more than the marker's area was presented");
    run.counters["damaged_share"] = damaged / (width * height);
}
BENCHMARK(ProgressOnlyUpdateAndFrame)->Unit(benchmark::kMillisecond);

void FrameDuringAPlanting(benchmark::State& run) {
    ForestDesktop desktop;
    WallpaperRenderState planting = desktop.state;
    WallpaperCompletionEffect effect;
    effect.objectId = planting.objects[75].id;
    effect.placementId = planting.objects[75].placementId;
    effect.treeSpeciesID = planting.objects[75].treeSpeciesID;
    if (!desktop.showsEveryTree()) run.SkipWithError("tree art is missing: build the orvane_resources target");
    double played = 1.2;
    for (auto _ : run) {
        if (played >= 1.15) {
            // A new planting: drawn fully, outside the measured frames.
            run.PauseTiming();
            effect.startedAt = desktop.desktop.loop.clock().now();
            planting.completionEffect = effect;
            desktop.show(planting);
            played = 0;
            run.ResumeTiming();
        }
        desktop.desktop.loop.advance(1.0 / 30);
        desktop.desktop.view.renderFrame();
        desktop.desktop.loop.runUntilIdle();
        played += 1.0 / 30;
    }
    if (desktop.forest->targetFramesPerSecond() != 30) run.SkipWithError("the planting did not run at 30 frames");
}
BENCHMARK(FrameDuringAPlanting)->Unit(benchmark::kMillisecond);

// One picture of the forest handed to the desktop as its backdrop during a session, on a monitor
// of the given height (16:9): the session's progress drawn into the picture's own image, as the
// backdrop draws its frames, and the image written as the PNG file the desktop reads. With
// `cairoPNG`, the same picture written by cairo's own PNG writer, for comparison.
void BackdropPicture(benchmark::State& run, bool cairoPNG) {
    int pixelHeight = int(run.range(0)), pixelWidth = pixelHeight * 16 / 9;
    ForestDesktop desktop({double(pixelWidth), double(pixelHeight)});
    WallpaperRenderState session = focusing(desktop);
    desktop.show(session);
    if (!desktop.showsEveryTree()) run.SkipWithError("tree art is missing: build the orvane_resources target");
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    scene::Renderer renderer;
    renderer.renderInPlace(*desktop.forest, image, false);
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("orvane-backdrop-bench-" + std::to_string(::getpid()) + ".png");
    bool written = true;
    for (auto _ : run) {
        growOneSecond(session);
        desktop.forest->update(session);
        renderer.renderInPlace(*desktop.forest, image, true);
        cairo_surface_flush(image);
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
        written = written && (cairoPNG ? cairo_surface_write_to_png(image, file.c_str()) == CAIRO_STATUS_SUCCESS
                                       : platform::system::detail::writePNG(file, pixelWidth, pixelHeight, 0,
                                                                            {{0, 0, pixelWidth, pixelHeight, pixels}}));
    }
    std::error_code error;
    run.counters["file_KB"] = double(std::filesystem::file_size(file, error)) / 1024;
    std::filesystem::remove(file, error);
    cairo_surface_destroy(image);
    if (!written) run.SkipWithError("the picture was not written");
}
BENCHMARK_CAPTURE(BackdropPicture, Fast, false)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BackdropPicture, CairoPNG, true)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

void SunRayTexture(benchmark::State& run) {
    const ForestWallpaperSunRaySpec& ray = ForestWallpaperSunRaySpec::all().front();
    for (auto _ : run) {
        run.PauseTiming();
        ForestSceneCaches::sunRays().removeAllObjects();
        run.ResumeTiming();
        benchmark::DoNotOptimize(ForestWallpaperTextures::sunRayTexture(ray, {width, height}));
    }
}
BENCHMARK(SunRayTexture)->Unit(benchmark::kMillisecond);

} // namespace

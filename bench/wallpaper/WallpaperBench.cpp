// What an idle wallpaper costs: a render state equal to the last one handed to the scene (every
// re-evaluation of a wallpaper view that changed nothing it draws), and one frame of an unchanged
// full-screen scene (every tick of the idle wallpaper). What a new landscape costs: building it
// and drawing its first frame, with every cache emptied first (start-up, a purge after memory
// pressure) and with the caches warm (a change of theme, layout or throttling), and one sun-ray
// texture.

#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/SceneContent.h"
#include "platform/scene/ShapeNode.h"
#include "platform/scene/SpriteNode.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/ForestSceneRendererView.h"
#include "wallpaper/scene/ForestSceneCaches.h"
#include "wallpaper/scene/ForestWallpaperScene.h"
#include "wallpaper/textures/ForestWallpaperSunRay.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvane;
namespace scene = orvane::platform::scene;

namespace {

constexpr double width = 1920, height = 1080;

platform::display::Screen screen() {
    platform::display::Screen s;
    s.displayNumber = 1;
    s.frame = s.visibleFrame = {0, 0, width, height};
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

// A 1920 × 1080 desktop window with the scene's renderer view, as on the desktop; scenes come and go.
struct Desktop {
    platform::ManualRunLoop loop;
    platform::display::HeadlessHost host{loop, {screen()}};
    std::shared_ptr<platform::display::Window> window =
        host.createWindow(platform::display::WindowOptions::desktop({0, 0, width, height}));
    ForestSceneRendererView view{loop, &host};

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

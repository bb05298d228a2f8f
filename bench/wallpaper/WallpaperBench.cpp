// What an idle wallpaper costs: a render state equal to the last one handed to the scene (every
// re-evaluation of a wallpaper view that changed nothing it draws), and one frame of an unchanged
// full-screen scene (every tick of the idle wallpaper).

#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/SceneContent.h"
#include "platform/scene/ShapeNode.h"
#include "platform/scene/SpriteNode.h"
#include "wallpaper/ForestSceneRendererView.h"
#include "wallpaper/scene/ForestWallpaperScene.h"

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

} // namespace

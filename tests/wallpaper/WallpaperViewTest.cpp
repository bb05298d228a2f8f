/*
 * Runs the wallpaper on one headless 960 × 600 screen and follows a change from the controller
 * through the view to the scene and its pixels. Changes only reach the scene when the run loop
 * turns, so the tests compare render counts before and after letting it run idle. Frames are drawn
 * as the loop's clock advances, which is why the tests that look at pixels or frame counts move it
 * on by hand.
 */
#include "WallpaperFixture.h"

#include "platform/scene/Renderer.h"
#include "platform/scene/ShapeNode.h"
#include "platform/scene/SpriteNode.h"
#include "platform/scene/TextureImpl.h"
#include "platform/system/SystemEvents.h"
#include "support/TestPaths.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/scene/ForestSceneCaches.h"

#include <cairo.h>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
namespace scene = orvane::platform::scene;

namespace {

struct DesktopWallpaper : WallpaperFixture {
    void SetUp() override {
        // The identifier is spelled out because a test below files a layout under it; the two must
        // match exactly.
        start({screenAt(5, {0, 0, 960, 600}, true, "5A1E0B0C-0000-4000-8000-0000000000A5")});
        windows->apply(settings(WallpaperDisplayMode::mainScreen));
        // Lets the first update finish, so that counts read in a test start from a settled scene.
        engine.loop.runUntilIdle();
    }
    // Nothing is checked for null here, so this is only valid while screen 5 has its window, as it
    // does after SetUp.
    WallpaperView& view() { return *windowFor(5)->contentView(); }
    ForestWallpaperScene& forest() { return *view().scene(); }
};

// A forest of plain shapes (sky, an island diamond, a path and a few round trees) in place of
// what the scene drew, so that the pixels read back are known.
void drawFixtureForest(ForestWallpaperScene& forest) {
    forest.removeAllChildren();
    auto sky = scene::SpriteNode::make(scene::Color{0.55, 0.72, 0.78, 1}, {960, 600});
    sky->setPosition({480, 300});
    forest.addChild(sky);
    auto island = scene::ShapeNode::make(scene::Path::polygon({{480, 520}, {860, 330}, {480, 140}, {100, 330}}));
    island->setFillColor({0.42, 0.55, 0.29, 1});
    island->setStrokeColor({0.33, 0.27, 0.18, 1});
    island->setLineWidth(6);
    island->setZPosition(10);
    forest.addChild(island);
    auto path = scene::ShapeNode::make(scene::Path::polygon({{300, 240}, {480, 330}, {660, 420}}, false));
    path->setStrokeColor({0.78, 0.68, 0.48, 1});
    path->setLineWidth(14);
    path->setLineCap(scene::LineCap::round);
    path->setZPosition(15);
    forest.addChild(path);
    for (auto [x, y] : std::vector<std::pair<double, double>>{{380, 360}, {560, 380}, {470, 250}, {620, 290}, {330, 300}}) {
        auto crown = scene::ShapeNode::ellipse({46, 56});
        crown->setPosition({x, y + 34});
        crown->setFillColor({0.16, 0.38, 0.2, 1});
        crown->setStrokeColor(scene::Color::clear());
        // Scene y points up, so a tree with a smaller y stands nearer and is drawn in front: y =
        // 250 gives about 30.58 and y = 380 about 30.37.
        crown->setZPosition(30 + (600 - y) / 600);
        auto trunk = scene::SpriteNode::make(scene::Color{0.36, 0.24, 0.14, 1}, {8, 18});
        trunk->setPosition({x, y + 4});
        // The trunk goes just behind its own crown. The step of 0.001 is far smaller than the
        // least gap between two trees, 10 / 600, so it never slips behind another tree.
        trunk->setZPosition(crown->zPosition() - 0.001);
        forest.addChild(trunk);
        forest.addChild(crown);
    }
}

} // namespace

TEST_F(DesktopWallpaper, ManyChangesInOneTurnUpdateTheSceneOnce) {
    // Taken as a baseline, because SetUp has already caused renders.
    int renders = forest().fullRenderCount();
    c().setSystemReduceMotionEnabled(true);
    WallpaperSettings s = c().wallpaperSettings().get();
    s.halloweenDecorationsEnabled = true;
    s.canvasLayoutsByDisplay["5A1E0B0C-0000-4000-8000-0000000000A5"] = {0.3, 0.6, 0.5, 24, 24};
    ASSERT_TRUE(c().saveWallpaperSettings(s));
    // Both changes are only noted so far; drawing waits for the loop, which is what lets them
    // share one render.
    EXPECT_EQ(forest().fullRenderCount(), renders);
    engine.loop.runUntilIdle();
    EXPECT_EQ(forest().fullRenderCount(), renders + 1);
    const WallpaperRenderState& shown = *forest().renderState();
    EXPECT_TRUE(shown.systemReduceMotionEnabled);
    EXPECT_TRUE(shown.wallpaperSettings.halloweenDecorationsEnabled);
    // The display's own layout replaces the controller's standard one.
    EXPECT_EQ(shown.canvasLayout, (WallpaperCanvasLayout{0.3, 0.6, 0.5, 24, 24}));
    EXPECT_TRUE(forest().usesHalloweenProps());
}

TEST_F(DesktopWallpaper, TheWindowShowsTheScene) {
    drawFixtureForest(forest());
    // The nodes were swapped by hand after the loop last ran, so time has to pass for a frame with
    // them to be drawn.
    engine.loop.advance(1.1);
    auto folder = orvane::test::pictureFolder("wallpaper-screenshots");
    auto written = display->host.writeVisibleWindows(folder);
    // Stops the test here if no picture was written, since the next lines use the first entry.
    ASSERT_EQ(written.size(), 1u);
    auto png = folder / "desktop-wallpaper.png";
    std::filesystem::rename(written[0], png);

    auto* image = cairo_image_surface_create_from_png(png.c_str());
    // A picture that could not be loaded reports a width of 0, so the test stops before touching
    // its pixels.
    ASSERT_EQ(cairo_image_surface_get_width(image), 960);
    auto pixel = [&](int x, int y) {
        auto* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        // Each pixel is one 32-bit value with alpha in the top byte; the mask drops it and leaves
        // red, green and blue.
        return reinterpret_cast<std::uint32_t*>(row)[x] & 0xffffff;
    };
    // Channels are rounded to bytes: 0.55 × 255 = 140 is 8c, 0.72 gives 184 or b8, and 0.78 gives
    // 199 or c7.
    EXPECT_EQ(pixel(20, 20), 0x8cb8c7u);   // sky (0.55, 0.72, 0.78)
    // Row 120 from the top is about y = 480 in the scene, inside the diamond that peaks at 520 and
    // clear of the highest crown, centred at 380 + 34 = 414.
    EXPECT_EQ(pixel(480, 120), 0x6b8c4au); // island, below the trees (0.42, 0.55, 0.29); y down
    cairo_surface_destroy(image);
}

TEST_F(DesktopWallpaper, AMemoryWarningEmptiesTheCachesWhileTheWallpaperKeepsGoing) {
    platform::system::SystemEvents events;
    ForestRenderingCacheCoordinator::shared().watch(events);
    ForestSceneCaches::assets().setObject("tree", scene::Texture::fromDrawing(2, 2, nullptr), 16);
    // A picture the wallpaper shows tinted: the copy goes as well, the frame stays.
    auto shown = scene::Texture::fromDrawing(2, 2, nullptr);
    auto drawn = scene::Scene::make({2, 2});
    auto sprite = scene::SpriteNode::make(shown, {2, 2});
    sprite->setColor({0, 1, 1, 1});
    sprite->setColorBlendFactor(0.5);
    drawn->addChild(sprite);
    scene::Renderer renderer;
    auto* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    // Drawing is what makes the tinted copy; without this render the check for no tint keys would
    // pass without showing anything.
    renderer.render(*drawn, frame);
    cairo_surface_destroy(frame);
    events.memoryPressure.emit(platform::system::MemoryPressure::warning);
    EXPECT_EQ(ForestSceneCaches::assets().count(), 0u);
    EXPECT_TRUE(shown->impl().storage->tintKeys().empty());
    EXPECT_TRUE(view().rendererView().isTicking());

    int renders = forest().fullRenderCount();
    // Emptied caches must not stop later updates, so a change is sent through after the warning
    // and has to cause exactly one render.
    c().setRenderingThrottled(true);
    engine.loop.runUntilIdle();
    EXPECT_EQ(forest().fullRenderCount(), renders + 1);
    int frames = view().rendererView().renderedFrameCount();
    // Throttled drawing may be slower but must not stop, so two seconds have to bring at least one
    // more frame.
    engine.loop.advance(2);
    EXPECT_GT(view().rendererView().renderedFrameCount(), frames);
}

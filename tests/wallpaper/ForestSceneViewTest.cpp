#include "WallpaperTestSupport.h"

#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "wallpaper/ForestSceneView.h"

#include <gtest/gtest.h>

namespace forest_scene_view_test {

using namespace orvane;
using namespace orvane::testing;
namespace ui = orvane::platform::ui;
namespace display = orvane::platform::display;

namespace {

struct SceneInAWindow : ::testing::Test {
    platform::ManualRunLoop loop;
    display::HeadlessHost host{loop};
    std::shared_ptr<FixtureScene> scene = FixtureScene::make(loop, {400, 300});
    std::shared_ptr<platform::scene::SpriteNode> square =
        platform::scene::SpriteNode::make(platform::scene::Color{0.9, 0.3, 0.1, 1}, {40, 40});

    void SetUp() override {
        scene->setBackgroundColor({0.1, 0.2, 0.15, 1});
        square->setPosition({100, 100});
        scene->addChild(square);
    }
};

} // namespace

TEST_F(SceneInAWindow, TheWindowDrawsAgainOnlyWhenAFrameChanged) {
    auto content = std::make_shared<ui::ViewContent>(ui::View(ForestSceneView{scene}).frame(400, 300),
                                                     ui::Environment{}.withRunLoop(loop));
    auto window = host.createWindow(display::WindowOptions::normal("World", {400, 300}));
    window->setContent(content);
    window->show();
    loop.runUntilIdle();
    ASSERT_EQ(scene->size(), (platform::scene::Size{400, 300}));

    int draws = window->drawCount();
    loop.advance(5);  // five frames of an unchanged scene
    EXPECT_EQ(window->drawCount(), draws);

    square->setPosition({200, 150});
    loop.advance(1);  // the next frame shows it
    EXPECT_EQ(window->drawCount(), draws + 1);
    // Only where the square was and where it is now is drawn again.
    double drawn = 0;
    for (const auto& area : window->lastDamage()) drawn += area.width * area.height;
    EXPECT_GE(drawn, 2 * 40 * 40);
    EXPECT_LT(drawn, 400 * 300 / 4);
    TempDirectory folder;
    auto written = host.writeVisibleWindows(folder.path());
    ASSERT_EQ(written.size(), 1u);
    auto* png = cairo_image_surface_create_from_png(written[0].c_str());
    cairo_surface_flush(png);
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(png) + 150 * cairo_image_surface_get_stride(png));
    auto near = [](std::uint32_t pixel, double r, double g, double b) {
        auto channel = [&](int shift, double value) { return std::abs(int((pixel >> shift) & 0xff) - value * 255) <= 1; };
        return channel(16, r) && channel(8, g) && channel(0, b);
    };
    EXPECT_TRUE(near(row[200], 0.9, 0.3, 0.1));  // the square, moved to the middle
    EXPECT_TRUE(near(row[20], 0.1, 0.2, 0.15));  // the scene's background
    // Where the square stood (scene point (100, 100), y up) is background again.
    auto* before = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(png) + 200 * cairo_image_surface_get_stride(png));
    for (int x : {81, 100, 119}) EXPECT_TRUE(near(before[x], 0.1, 0.2, 0.15)) << x;
    cairo_surface_destroy(png);
}

TEST_F(SceneInAWindow, AClickReachesTheSceneAtItsPoint) {
    std::vector<UUID> clicked;
    square->userData().emplace("worldObjectID", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    scene->setSelection(std::nullopt, [&](const UUID& id) { clicked.push_back(id); });
    // The scene fills the lower right of the window, below a 100-point bar and right of another.
    ui::View page = ui::VStack(0, {ui::View(ui::Color::white()).frame(400, 100),
                                   ui::HStack(0, {ui::View(ui::Color::white()).frame(100, 300),
                                                  ui::View(ForestSceneView{scene}).frame(300, 300)})});
    ui::ViewDriver driver(page, {400, 400}, ui::Environment{}.withRunLoop(loop));
    driver.update();
    loop.runUntilIdle();
    ASSERT_EQ(scene->size(), (platform::scene::Size{300, 300}));
    // Scene point (100, 100), y up, is window point (100 + 100, 100 + 300 − 100).
    driver.tap({200, 300});
    ASSERT_EQ(clicked.size(), 1u);
    driver.tap({120, 120});
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(SceneInAWindow, DisappearingTakesTheSceneAwayAndStopsItsFrames) {
    auto shown = std::make_shared<bool>(true);
    struct Page {
        std::shared_ptr<bool> shown;
        platform::scene::ScenePtr scene;
        ui::View body(ui::Context&) const {
            return *shown ? ui::View(ForestSceneView{scene}) : ui::View(ui::Color::white());
        }
    };
    ui::ViewDriver driver(ui::View(Page{shown, scene}), {400, 300}, ui::Environment{}.withRunLoop(loop));
    driver.update();
    ASSERT_EQ(scene->renderHost() != nullptr, true);
    *shown = false;
    driver.graph().invalidate();
    driver.update();
    EXPECT_EQ(scene->renderHost(), nullptr);
}

namespace {

// A page that hands the scene its state when it appears, as the world page does: the scene draws,
// and bakes, before the scene view itself has appeared in the window.
struct UpdatingPage {
    std::shared_ptr<MaskedScene> scene;
    ui::View body(ui::Context&) const {
        auto shown = scene;
        return ui::View(ForestSceneView{scene}).frame(400, 300).onAppear([shown] { shown->update(stateWith({})); });
    }
};

} // namespace

TEST(SceneViewScale, MaskedLayersAreBakedAtTheScaleOfTheWindowTheViewIsBuiltFor) {
    for (double scale : {1.0, 2.0}) {
        platform::ManualRunLoop loop;
        auto scene = std::make_shared<MaskedScene>(platform::scene::Size{400, 300}, loop);
        ui::ViewDriver driver(ui::View(UpdatingPage{scene}).environment<ui::DisplayScaleKey>(scale), {400, 300},
                              ui::Environment{}.withRunLoop(loop));
        driver.update();
        loop.runUntilIdle();
        ASSERT_FALSE(scene->needsMaskedLayerBake()) << scale;
        auto baked = std::dynamic_pointer_cast<platform::scene::SpriteNode>(scene->children()[1]);
        ASSERT_TRUE(baked && baked->texture()) << scale;
        // The layer's 61 × 41 whole points, at the window's scale.
        EXPECT_EQ(baked->texture()->pixelWidth(), int(61 * scale));
        EXPECT_EQ(baked->texture()->pixelHeight(), int(41 * scale));
    }
}

} // namespace forest_scene_view_test

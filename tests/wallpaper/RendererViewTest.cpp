#include "WallpaperTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/CropNode.h"
#include "wallpaper/ForestSceneRendererView.h"
#include "wallpaper/ForestSceneTextureBaker.h"

#include <gtest/gtest.h>

namespace renderer_view_test {

using namespace orvane;
using namespace orvane::testing;
using platform::scene::Point;
using platform::scene::Rect;
using platform::scene::Size;
using SizingMode = ForestSceneRendererView::SizingMode;

namespace {

struct RendererView : ::testing::Test {
    platform::ManualRunLoop loop;
    ImmediateTarget target;
    ForestSceneRendererView view{loop};
    std::shared_ptr<FixtureScene> scene = FixtureScene::make(loop);
    std::vector<UUID> selected;

    // Something in the scene moves for as long as a test runs: frames come at the view's rate
    // (a still scene draws one frame that finds nothing changed and rests).
    void keepMoving() {
        auto mover = platform::scene::SpriteNode::make(platform::scene::Color::white(), {4, 4});
        scene->addChild(mover);
        mover->run(platform::scene::Action::moveBy(100, 0, 10000));
    }

    // A world object 10 × 10 points around (720, 450), the middle of a 1440 × 900 scene.
    void selectable() {
        auto marker = platform::scene::SpriteNode::make(platform::scene::Color::white(), {10, 10});
        marker->setPosition({720, 450});
        marker->userData().emplace("worldObjectID", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
        scene->addChild(marker);
        scene->setSelection(std::nullopt, [this](const UUID& id) { selected.push_back(id); });
    }
};

} // namespace

TEST_F(RendererView, AspectFitCentresTheSceneAndMapsClicksIntoIt) {
    view.setSizingMode(SizingMode::aspectFit);
    view.setScene(scene);
    view.setBounds({1000, 1000});
    EXPECT_EQ(scene->size(), (Size{1440, 900}));  // the view never resizes it
    EXPECT_EQ(view.contentRect({1000, 1000}), (Rect{0, 187.5, 1000, 625}));
    selectable();
    EXPECT_TRUE(view.mouseDown({500, 500}));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Below the scene's drawn rectangle lies nothing of it.
    view.mouseDown({500, 100});
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(RendererView, MatchesViewResizesTheSceneAndMapsClicksOneToOne) {
    view.setScene(scene);
    view.setBounds({1000, 600});
    EXPECT_EQ(scene->size(), (Size{1000, 600}));
    EXPECT_EQ(view.contentRect({1000, 600}), (Rect{0, 0, 1000, 600}));
    // Bounds below one point leave the scene as it was.
    view.setBounds({0.5, 600});
    EXPECT_EQ(scene->size(), (Size{1000, 600}));
    view.setBounds({1440, 900});
    selectable();
    view.mouseDown({720, 450});
    EXPECT_EQ(selected.size(), 1u);
    view.mouseDown({100, 100});
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(RendererView, TheDrawableIsTheBoundsInDevicePixels) {
    std::vector<Size> reported;
    view.onDrawableSizeChange = [&](Size size) { reported.push_back(size); };
    view.moveToWindow(&target, 2);
    view.setBounds({100.4, 50.5});
    EXPECT_EQ(view.drawableSize(), (Size{201, 101}));
    view.backingPropertiesChanged(1);
    EXPECT_EQ(view.drawableSize(), (Size{100, 51}));  // halves away from zero
    view.setBounds({0.2, 0});
    EXPECT_EQ(view.drawableSize(), (Size{1, 1}));
    // Each change was reported: 1 × 1 on entering the window, then the three above.
    EXPECT_EQ(reported.size(), 4u);
    // Without a window scale, and with no display to ask, the scale is 2.
    view.moveToWindow(&target, std::nullopt);
    EXPECT_EQ(view.backingScale(), 2);
}

TEST_F(RendererView, FramesRunOnlyInAWindowWithASceneAndUnpaused) {
    keepMoving();
    view.setScene(scene);
    view.setPaused(true);
    view.moveToWindow(&target, 1);
    loop.advance(3);
    EXPECT_FALSE(view.isTicking());
    EXPECT_EQ(view.renderedFrameCount(), 0);

    view.setPaused(false);  // the last condition: a frame at once, then one a second
    EXPECT_TRUE(view.isTicking());
    EXPECT_EQ(view.renderedFrameCount(), 1);
    loop.advance(3);
    EXPECT_EQ(view.renderedFrameCount(), 4);

    // The same paused flag again leaves the frames alone.
    view.setPaused(false);
    EXPECT_EQ(view.renderedFrameCount(), 4);

    view.moveToWindow(nullptr, std::nullopt);
    loop.advance(3);
    EXPECT_FALSE(view.isTicking());
    EXPECT_EQ(view.renderedFrameCount(), 4);

    view.moveToWindow(&target, 1);
    EXPECT_EQ(view.renderedFrameCount(), 5);
    view.setScene(nullptr);
    EXPECT_FALSE(view.isTicking());
}

TEST_F(RendererView, ARateOfZeroOrLessTicksOnceASecond) {
    keepMoving();
    view.moveToWindow(&target, 1);
    view.setScene(scene);
    for (int rate : {0, -5}) {
        view.setPreferredFramesPerSecond(rate);
        int before = view.renderedFrameCount();
        loop.advance(2);
        EXPECT_EQ(view.renderedFrameCount() - before, 2) << rate;
    }
    view.setPreferredFramesPerSecond(30);
    int before = view.renderedFrameCount();
    loop.advance(1);
    EXPECT_EQ(view.renderedFrameCount() - before, 30);
}

TEST_F(RendererView, AForestSceneIsHostedOnlyWhileShown) {
    auto other = FixtureScene::make(loop);
    view.setScene(scene);
    EXPECT_EQ(scene->renderHost(), &view);
    view.setScene(other);
    EXPECT_EQ(scene->renderHost(), nullptr);
    EXPECT_EQ(other->renderHost(), &view);
    {
        ForestSceneRendererView second(loop);
        second.setScene(scene);
        EXPECT_EQ(scene->renderHost(), &second);
    }
    EXPECT_EQ(scene->renderHost(), nullptr);
}

TEST(SceneTextureBaker, BakesAtTheBackingScaleAndLeavesTheNodeInPlace) {
    auto parent = platform::scene::Node::make();
    auto before = platform::scene::Node::make();
    auto layer = platform::scene::SpriteNode::make(platform::scene::Color{1, 0, 0, 1}, {100, 50});
    layer->setPosition({60, 35});
    parent->addChild(before);
    parent->addChild(layer);
    parent->addChild(platform::scene::Node::make());

    ForestSceneTextureBaker baker;
    auto texture = baker.bake(*layer, Rect{10, 10, 100, 50}, 2);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelWidth(), 200);
    EXPECT_EQ(texture->pixelHeight(), 100);
    EXPECT_EQ(parent->indexOfChild(*layer), 1u);
    EXPECT_EQ(layer->parent(), parent.get());

    EXPECT_FALSE(baker.bake(*layer, Rect{10, 10, 0.9, 50}, 2));
    EXPECT_FALSE(baker.bake(*layer, Rect{10, 10, 100, 0.5}, 2));
    EXPECT_EQ(parent->indexOfChild(*layer), 1u);
}

} // namespace renderer_view_test

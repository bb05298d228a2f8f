/*
 * Puts a SceneContent into a headless window on a hand-driven run loop and checks the pixels that
 * appear, the pace at which frames are drawn and the coordinates in which pointer events arrive.
 * Drawing waits until a test runs or advances the loop, so pixels and draw counts are read after
 * that. Scene points have y up from the lower left and window points y down from the top left, so
 * expected values are converted between the two.
 */
#include "SceneTestSupport.h"

#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/FrameTicker.h"
#include "platform/scene/SceneContent.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

namespace scene_content_test {

using namespace orvane::platform;
using namespace orvane::platform::scene;
using namespace orvane::platform::scene::testing;

namespace {

const Color red{1, 0, 0, 1};
const Color green{0, 1, 0, 1};
const Color white{1, 1, 1, 1};

// A 300 × 100 window with a blue background, showing a 100 × 100 scene on white with a red
// square at its lower left and a green one at its upper right.
struct SceneWindowFixture : ::testing::Test {
    ManualRunLoop loop;
    display::HeadlessHost host{loop};
    orvane::testing::TempDirectory temp;
    ScenePtr scene = makeScene(100, 100);
    SpriteNodePtr lowerLeft = block(red, Rect(0, 0, 20, 20));
    std::shared_ptr<SceneContent> content;
    std::shared_ptr<display::Window> window;

    void SetUp() override {
        scene->setBackgroundColor(white);
        scene->setScaleMode(ScaleMode::aspectFit);
        scene->addChild(lowerLeft);
        scene->addChild(block(green, Rect(80, 80, 20, 20)));
        content = std::make_shared<SceneContent>(scene);
        auto options = display::WindowOptions::normal("Scene", {300, 100});
        options.background = {0, 0, 1, 1};
        window = host.createWindow(options);
        window->setContent(content);
        window->show();
    }

    // What the window shows at (x, y), window points from the top left.
    Pixel shown(int x, int y) {
        // Reads back the PNG that the host writes, so it sees the composed window, background
        // included, and not the scene alone. at(0) takes the first visible window and throws if
        // there is none.
        Image image(300, 100);
        auto path = host.writeVisibleWindows(temp.path()).at(0);
        auto* png = cairo_image_surface_create_from_png(path.c_str());
        auto* cr = cairo_create(image.surface());
        cairo_set_source_surface(cr, png, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(png);
        return image.at(x, y);
    }
};

} // namespace

TEST_F(SceneWindowFixture, ShowsTheSceneFittedWithYUpWithoutATicker) {
    loop.runUntilIdle();
    // The height limits the fit: min(300/100, 100/100) = 1, which leaves bars of (300 - 100) / 2 =
    // 100 points on both sides. Window point (105, 95) is therefore scene point (5, 5), inside the
    // red square, and (195, 5) is (95, 95), inside the green one.
    EXPECT_EQ(shown(10, 50), opaque(0, 0, 1)) << "bars beside the fitted scene";
    EXPECT_EQ(shown(150, 50), opaque(1, 1, 1));
    EXPECT_EQ(shown(105, 95), opaque(1, 0, 0)) << "the scene's lower left is at the window's bottom";
    EXPECT_EQ(shown(195, 5), opaque(0, 1, 0));
    EXPECT_EQ(shown(105, 5), opaque(1, 1, 1));
}

TEST_F(SceneWindowFixture, ATickerRedrawsOnlyChangedFramesAndWaitsForTheWindow) {
    FrameTicker ticker(loop);
    ticker.setPreferredFramesPerSecond(10);
    ticker.setScene(scene);
    ticker.setTarget(content.get());
    EXPECT_EQ(ticker.framesInFlight(), 1) << "the first frame waits for the window's draw";
    lowerLeft->setPosition({30, 10});
    EXPECT_TRUE(ticker.renderFrame());
    EXPECT_FALSE(ticker.renderFrame()) << "two frames in flight";
    loop.runUntilIdle();
    EXPECT_EQ(ticker.framesInFlight(), 0);
    EXPECT_EQ(window->drawCount(), 1) << "both frames shown in one pass";
    // Blocks are placed by their centre, so at x = 30 the square covers scene x 20 to 40, window x
    // 120 to 140: 105 is now white and 125 red.
    EXPECT_EQ(shown(105, 95), opaque(1, 1, 1)) << "the square left its first place";
    EXPECT_EQ(shown(125, 95), opaque(1, 0, 0));

    // An idle scene: one frame finds nothing changed and the ticker rests; the window draws
    // nothing.
    int frames = ticker.renderedFrameCount();
    // At 10 frames a second, 0.95 s has room for about nine ticks, yet the count grows by one.
    loop.advance(0.95);
    EXPECT_EQ(ticker.renderedFrameCount(), frames + 1);
    EXPECT_TRUE(ticker.isResting());
    EXPECT_EQ(window->drawCount(), 1);
    EXPECT_EQ(ticker.framesInFlight(), 0);

    lowerLeft->setPosition({70, 10});
    loop.advance(0.1);  // the next tick
    EXPECT_EQ(window->drawCount(), 2);
    EXPECT_EQ(shown(125, 95), opaque(1, 1, 1));
    EXPECT_EQ(shown(165, 95), opaque(1, 0, 0));

    // Frames in flight when the window closes are given back.
    lowerLeft->setPosition({10, 10});
    // The loop is not run here, so this frame is still waiting for its draw when the window
    // closes.
    EXPECT_TRUE(ticker.renderFrame());
    EXPECT_EQ(ticker.framesInFlight(), 1);
    window->close();
    EXPECT_EQ(ticker.framesInFlight(), 0);
    loop.advance(1);
    EXPECT_EQ(ticker.framesInFlight(), 0);
}

TEST_F(SceneWindowFixture, AResizeFillSceneFollowsTheWindow) {
    scene->setScaleMode(ScaleMode::resizeFill);
    // Taking the scene out and putting it back makes the content fit it anew, so the size is 300 ×
    // 100 before the loop runs.
    content->setScene(nullptr);
    content->setScene(scene);
    EXPECT_EQ(scene->size(), (Size{300, 100}));
    window->setContentSize({240, 60});
    loop.runUntilIdle();
    EXPECT_EQ(scene->size(), (Size{240, 60}));
}

TEST_F(SceneWindowFixture, PointerEventsArriveInSceneCoordinates) {
    // With fill, (150, 25) scales each axis alone: 150 × 100/300 = 50, and (100 - 25) × 100/100 =
    // 75. With aspectFill the scale is 3 and just 100/3 units of height show, starting at 100/3,
    // so y = 100/3 + 75/3 = 175/3.
    struct Case {
        ScaleMode mode;
        display::Point window;
        Point scene;
    };
    // A 300 × 100 window, a 100 × 100 scene (resize-fill makes it 300 × 100).
    const Case cases[] = {
        {ScaleMode::fill, {150, 25}, {50, 75}},
        {ScaleMode::fill, {0, 100}, {0, 0}},
        {ScaleMode::aspectFit, {150, 25}, {50, 75}},
        {ScaleMode::aspectFit, {10, 50}, {-90, 50}},  // in the bars: outside the scene
        {ScaleMode::aspectFill, {150, 25}, {50, 175.0 / 3}},
        {ScaleMode::resizeFill, {150, 25}, {150, 75}},
    };
    std::vector<std::pair<display::PointerEvent::Kind, Point>> heard;
    content->onPointer = [&](const display::PointerEvent& e, Point p) { heard.push_back({e.kind, p}); };
    for (const Case& c : cases) {
        // The size is reset and sizeChanged called by hand so that each mode is worked out from a
        // 100 × 100 scene without resizing the window.
        scene->setSize({100, 100});
        scene->setScaleMode(c.mode);
        content->sizeChanged(window->contentSize());
        display::PointerEvent press;
        press.kind = display::PointerEvent::Kind::press;
        press.button = display::PointerButton::left;
        press.location = c.window;
        host.sendPointer(*window, press);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].first, display::PointerEvent::Kind::press);
        EXPECT_NEAR(heard[0].second.x, c.scene.x, 1e-9) << int(c.mode);
        EXPECT_NEAR(heard[0].second.y, c.scene.y, 1e-9) << int(c.mode);
        heard.clear();
    }
}

} // namespace scene_content_test

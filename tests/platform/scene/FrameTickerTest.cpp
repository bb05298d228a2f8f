#include "SceneTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/FrameTicker.h"
#include "platform/scene/SpriteNode.h"
#include "platform/scene/TextureImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace frame_ticker_test {

using namespace orvane::platform;
using namespace orvane::platform::scene;
using namespace orvane::platform::scene::testing;

namespace {

// A target with one image; frames are presented when the test says so (or at once).
struct FakeTarget : FrameTarget {
    Image image{8, 8};
    bool presentsAtOnce = true;
    bool hasBuffer = true;
    std::vector<std::function<void()>> pending;

    cairo_surface_t* nextFrame() override { return hasBuffer ? image.surface() : nullptr; }
    std::vector<Rect> changes;
    void present(const Rect& changed, std::function<void()> presented) override {
        changes.push_back(changed);
        if (presentsAtOnce)
            presented();
        else
            pending.push_back(std::move(presented));
    }
    void finishOne() {
        pending.front()();
        pending.erase(pending.begin());
    }
};

// An 8 × 8 scene with a white block.
struct BlockScene {
    ScenePtr scene = makeScene(8, 8);
    SpriteNodePtr sprite;
    explicit BlockScene(Rect bounds) : sprite(block({1, 1, 1, 1}, bounds)) { scene->addChild(sprite); }
};

// A scene that keeps changing: a block moving slowly for a long while.
ScenePtr movingScene() {
    BlockScene moving(Rect(0, 0, 2, 2));
    moving.sprite->run(Action::moveBy(4, 0, 1000));
    return moving.scene;
}

} // namespace

TEST(SceneFrameTicker, TicksOnlyWithASceneAndATargetAndNotPaused) {
    ManualRunLoop loop;
    FrameTicker ticker(loop);
    FakeTarget target;
    auto scene = movingScene();

    ticker.setScene(scene);
    loop.advance(5);
    EXPECT_FALSE(ticker.isTicking());
    EXPECT_EQ(ticker.renderedFrameCount(), 0);

    ticker.setTarget(&target);
    EXPECT_TRUE(ticker.isTicking());
    EXPECT_EQ(ticker.renderedFrameCount(), 1) << "a frame at once";
    loop.advance(3);
    EXPECT_EQ(ticker.renderedFrameCount(), 4) << "1 frame per second by default";

    ticker.setPaused(true);
    EXPECT_FALSE(ticker.isTicking());
    loop.advance(3);
    EXPECT_EQ(ticker.renderedFrameCount(), 4);
    EXPECT_FALSE(ticker.renderFrame());

    ticker.setPaused(false);
    EXPECT_EQ(ticker.renderedFrameCount(), 5);
    ticker.setScene(nullptr);
    EXPECT_FALSE(ticker.isTicking());
    loop.advance(3);
    EXPECT_EQ(ticker.renderedFrameCount(), 5);
}

// The wallpaper at rest keeps no tinted copies: they go a while after the last frame that drew
// anything, not while frames keep drawing (a session's progress), and the next change draws the
// same pixels with copies made again.
TEST(SceneFrameTicker, ATintedSceneAtRestLetsItsCopiesGo) {
    ManualRunLoop loop;
    FrameTicker ticker(loop);
    FakeTarget target;
    auto white = texture(1, 1, {Color::white()});
    auto scene = makeScene(8, 8);
    auto tree = SpriteNode::make(white, {4, 4});
    tree->setPosition({2, 2});
    tree->setColor({1, 0, 0, 1});
    tree->setColorBlendFactor(1);
    scene->addChild(tree);
    auto marker = block({0, 0, 1, 1}, Rect(6, 6, 1, 1));
    scene->addChild(marker);
    ticker.setTarget(&target);
    ticker.setScene(scene);
    TextureStorage& storage = *white->impl().storage;
    ASSERT_EQ(storage.tintKeys().size(), 1u);
    const Pixel red = target.image.atFromBottom(2, 2);
    ASSERT_EQ(red, (Pixel{255, 0, 0, 255}));

    // A change every minute, as a session's progress: the copy stays.
    for (int minute = 0; minute < 3; ++minute) {
        loop.advance(60);
        marker->setPosition({1.0 + minute, 7});
        loop.advance(1);
        EXPECT_EQ(storage.tintKeys().size(), 1u) << "minute " << minute;
    }
    // Frames that change nothing do not hold it.
    loop.advance(89);
    EXPECT_EQ(storage.tintKeys().size(), 1u);
    loop.advance(2);
    EXPECT_TRUE(storage.tintKeys().empty());

    // The next change redraws the tree the same, making the copy again.
    tree->setPosition({3, 2});
    loop.advance(1);
    EXPECT_EQ(target.image.atFromBottom(3, 2), red);
    EXPECT_EQ(storage.tintKeys().size(), 1u);
}

TEST(SceneFrameTicker, SwitchesRateAtOnce) {
    ManualRunLoop loop;
    FrameTicker ticker(loop);
    FakeTarget target;
    ticker.setTarget(&target);
    ticker.setScene(movingScene());
    loop.advance(0.5);
    ticker.setPreferredFramesPerSecond(30);
    loop.advance(0.1);
    EXPECT_EQ(ticker.renderedFrameCount(), 1 + 3) << "30 per second from the moment it was asked";
    ticker.setPreferredFramesPerSecond(0);
    loop.advance(0.9);
    EXPECT_EQ(ticker.renderedFrameCount(), 4) << "0 counts as 1 per second";
    loop.advance(0.1);
    EXPECT_EQ(ticker.renderedFrameCount(), 5);
}

TEST(SceneFrameTicker, SkipsTicksWhileTwoFramesAreStillPresented) {
    ManualRunLoop loop;
    FrameTicker ticker(loop);
    FakeTarget target;
    target.presentsAtOnce = false;
    ticker.setPreferredFramesPerSecond(10);
    ticker.setTarget(&target);
    ticker.setScene(movingScene());
    loop.advance(0.5);
    EXPECT_EQ(ticker.renderedFrameCount(), 2);
    EXPECT_EQ(ticker.framesInFlight(), 2);
    target.finishOne();
    loop.advance(0.1);
    EXPECT_EQ(ticker.renderedFrameCount(), 3);

    // A target without a free buffer skips the frame without holding a slot.
    target.pending.clear();
    target.presentsAtOnce = true;
    FrameTicker other(loop);
    FakeTarget busy;
    busy.hasBuffer = false;
    other.setTarget(&busy);
    other.setScene(makeScene(8, 8));
    EXPECT_EQ(other.renderedFrameCount(), 0);
    EXPECT_EQ(other.framesInFlight(), 0);
}

TEST(SceneFrameTicker, ActionsFollowTheLoopsClockAndFramesShowThem) {
    ManualRunLoop loop;
    FrameTicker ticker(loop);
    FakeTarget target;
    auto [scene, sprite] = BlockScene(Rect(0, 0, 8, 8));
    ticker.setPreferredFramesPerSecond(30);
    ticker.setTarget(&target);
    ticker.setScene(scene);
    sprite->run(Action::fadeOut(1));
    loop.advance(0.5);
    EXPECT_NEAR(sprite->alpha(), 0.5, 0.04);
    EXPECT_NEAR(target.image.at(4, 4).a, 128, 12);
    loop.advance(1);
    EXPECT_EQ(target.image.at(4, 4).a, 0);
}

// Between a session's steps nothing in the wallpaper moves: the ticker draws the frame that finds
// nothing changed and then rests, so the program is not woken every second, and the next change
// or action is drawn a frame's interval after it came, whatever asked for it.
TEST(SceneFrameTicker, RestsWhileNothingChangesOrRuns) {
    ManualRunLoop loop;
    FrameTicker ticker(loop);
    FakeTarget target;
    auto [scene, sprite] = BlockScene(Rect(0, 0, 2, 2));
    ticker.setTarget(&target);
    ticker.setScene(scene);
    loop.advance(1);
    ASSERT_EQ(ticker.renderedFrameCount(), 2);
    EXPECT_TRUE(ticker.isResting());
    EXPECT_TRUE(ticker.isTicking());
    loop.advance(30);
    EXPECT_EQ(ticker.renderedFrameCount(), 2) << "no frame while nothing changes";

    // A property set: drawn an interval later, with whatever else changed meanwhile.
    sprite->setPosition({3, 3});
    EXPECT_FALSE(ticker.isResting());
    loop.advance(0.5);
    sprite->setAlpha(0.5);
    loop.advance(0.4);
    EXPECT_EQ(ticker.renderedFrameCount(), 2);
    loop.advance(0.1);
    EXPECT_EQ(ticker.renderedFrameCount(), 3);
    EXPECT_NEAR(target.image.atFromBottom(3, 3).a, 128, 2);
    EXPECT_EQ(target.image.atFromBottom(0, 0).a, 0);
    loop.advance(1);
    EXPECT_TRUE(ticker.isResting());

    // A node added below another, and an action started: frames while it runs, then rest.
    auto child = block({0, 1, 0, 1}, Rect(0, 0, 1, 1));
    sprite->addChild(child);
    EXPECT_FALSE(ticker.isResting());
    loop.advance(2);
    EXPECT_TRUE(ticker.isResting());
    const int before = ticker.renderedFrameCount();
    sprite->run(Action::fadeOut(3));
    loop.advance(5);
    // The fade starts at its first frame and ends at its fourth; the fifth finds it still.
    EXPECT_EQ(ticker.renderedFrameCount(), before + 5);
    EXPECT_EQ(target.image.atFromBottom(3, 3).a, 0);
    EXPECT_TRUE(ticker.isResting());

    // Paused and resumed while resting: a frame at once, as ever.
    ticker.setPaused(true);
    EXPECT_FALSE(ticker.isTicking());
    sprite->setAlpha(1);
    loop.advance(3);
    EXPECT_EQ(ticker.renderedFrameCount(), before + 5);
    ticker.setPaused(false);
    EXPECT_EQ(ticker.renderedFrameCount(), before + 6);
    EXPECT_EQ(target.image.atFromBottom(3, 3).a, 255);

    // A scene that comes with its actions running is moved by them, though nothing told of them.
    loop.advance(2);
    ASSERT_TRUE(ticker.isResting());
    auto next = movingScene();
    ticker.setScene(next);
    const int shown = ticker.renderedFrameCount();
    loop.advance(3);
    EXPECT_EQ(ticker.renderedFrameCount(), shown + 3);
    EXPECT_FALSE(ticker.isResting());

    // The scene it left no longer reaches it.
    ticker.setScene(scene);
    loop.advance(2);
    ASSERT_TRUE(ticker.isResting());
    next->setPosition({1, 1});
    EXPECT_TRUE(ticker.isResting());
}

TEST(SceneFrameTicker, TellsTheTargetWhichPixelsChanged) {
    ManualRunLoop loop;
    FrameTicker ticker(loop);
    FakeTarget target;
    auto scene = makeScene(8, 8);
    auto sprite = block({1, 1, 1, 1}, Rect(0, 0, 2, 2));
    scene->addChild(sprite);
    ticker.setScene(scene);
    ticker.setTarget(&target);
    ticker.renderFrame();
    sprite->setPosition({3, 3});  // now covers 2…4 from the left and from the bottom
    ticker.renderFrame();
    ASSERT_EQ(target.changes.size(), 3u);
    EXPECT_EQ(target.changes[0], Rect(0, 0, 8, 8)) << "a first frame is new everywhere";
    EXPECT_TRUE(target.changes[1].isEmpty()) << "nothing changed";
    // Rows counted from the top: the old place (rows 6…8) and the new one (rows 4…6), with at
    // most a pixel of antialiasing around them.
    const Rect& moved = target.changes[2];
    EXPECT_EQ(moved.united(Rect(0, 4, 4, 4)), moved);
    EXPECT_EQ(moved.intersection(Rect(-1, 3, 6, 6)), moved);

    // Another target holds none of this ticker's frames: its first one is whole.
    FakeTarget other;
    ticker.setTarget(&other);
    ASSERT_EQ(other.changes.size(), 1u);
    EXPECT_EQ(other.changes[0], Rect(0, 0, 8, 8));
}

TEST(SceneFrameTicker, ATargetHoldingTheLastFrameGetsOnlyTheChangedPixels) {
    ManualRunLoop loop;
    FrameTicker ticker(loop);
    struct HoldingTarget : FrameTarget {
        Image image{16, 16};
        bool holds = true;
        cairo_surface_t* nextFrame() override { return image.surface(); }
        bool holdsLastFrame() const override { return holds; }
        void present(const Rect&, std::function<void()> presented) override { presented(); }
    } target;
    auto scene = makeScene(16, 16);
    auto square = block(Color{1, 0, 0, 1}, Rect(0, 0, 2, 2));
    scene->addChild(square);
    ticker.setScene(scene);
    ticker.setTarget(&target);  // the first frame is whole

    // Marks in the buffer show which pixels a frame wrote.
    auto mark = [&](int x, int y) {
        cairo_t* cr = cairo_create(target.image.surface());
        cairo_rectangle(cr, x, y, 1, 1);
        cairo_set_source_rgba(cr, 0, 0, 1, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
    };
    const Pixel blue{0, 0, 255, 255}, red{255, 0, 0, 255}, clear{0, 0, 0, 0};
    mark(15, 0);
    ASSERT_TRUE(ticker.renderFrame());  // unchanged: nothing copied
    EXPECT_EQ(target.image.at(15, 0), blue);

    square->setPosition({5, 5});
    ASSERT_TRUE(ticker.renderFrame());
    EXPECT_EQ(target.image.at(15, 0), blue) << "far from the change";
    EXPECT_EQ(target.image.atFromBottom(5, 5), red);
    EXPECT_EQ(target.image.atFromBottom(0, 0), clear) << "where the square was";

    target.holds = false;  // a buffer that lost the frame gets all of it
    ASSERT_TRUE(ticker.renderFrame());
    EXPECT_EQ(target.image.at(15, 0), clear);
}

} // namespace frame_ticker_test

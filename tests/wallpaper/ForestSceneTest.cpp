/*
 * Drives a forest scene through state updates, resizes and simulated time, and checks how much of
 * it is drawn again. The tests read the scene's render counters and compare child node pointers,
 * which tells a kept node from an equal new one. Later tests attach the scene to a renderer view,
 * which receives its frame rate and sets off the baking of masked layers into sprites. The baking
 * tests render a frame before and after attaching the view and compare the bytes. The cache of
 * decoded art is shared by the whole process, so the test that inspects it empties it at its start
 * and end.
 */
#include "WallpaperTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/CropNode.h"
#include "platform/scene/Renderer.h"
#include "wallpaper/scene/ForestSceneCaches.h"
#include "wallpaper/ForestSceneRendererView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace forest_scene_test {

using namespace orvane;
using namespace orvane::testing;
using platform::Date;
using platform::scene::NodePtr;
using platform::scene::Size;

namespace {

// The scene is built on the loop, so the loop is declared first and destroyed last. Time passes
// only when a test advances the loop, which makes deadlines exact.
struct ForestScene : ::testing::Test {
    platform::ManualRunLoop loop{Date(800000000)};
    std::shared_ptr<FixtureScene> scene = FixtureScene::make(loop);
    // Two trees on top of the fixture's three landscape nodes give the five children the tests
    // expect.
    WallpaperRenderState state = stateWith({tree(0.2, 0.3), tree(0.6, 0.4)});

    Date now() { return loop.clock().now(); }
    // Returns a copy, so a list taken before an update still holds the old nodes afterwards.
    // Holding them also keeps a new node from reusing an old one's address and passing as the same
    // node.
    std::vector<NodePtr> children() const { return scene->children(); }
};

// Takes the state by value and leaves the caller's untouched. Two results from one base differ
// only in progress and pause, which is what the progress-only comparison needs.
WallpaperRenderState withPreview(WallpaperRenderState state, double progress, bool paused = false) {
    WallpaperTreePreview preview;
    preview.placementId = "forest-edge/tree-07";
    preview.positionX = 0.4;
    preview.positionY = 0.5;
    preview.treeSpeciesID = "oak";
    preview.progress = progress;
    preview.isPaused = paused;
    preview.plannedDurationSeconds = 1500;
    preview.forestLayoutID = "forest-edge";
    state.preview = preview;
    state.isFocusActive = true;
    return state;
}

} // namespace

// The second update passes an equal state, so the count of full renders stays at 1 and the five
// nodes are the very same objects.
TEST_F(ForestScene, AnUnchangedStateDrawsNothing) {
    scene->update(state);
    EXPECT_EQ(scene->fullRenderCount(), 1);
    ASSERT_EQ(children().size(), 5u);
    auto before = children();
    scene->update(state);
    EXPECT_EQ(scene->fullRenderCount(), 1);
    EXPECT_EQ(children(), before);
}

TEST(PreviewChange, OnlyProgressWithinItsBandOrThePauseQualifies) {
    WallpaperRenderState base = stateWith({tree(0.2, 0.3)});
    auto with = [&](double progress, bool paused = false) { return withPreview(base, progress, paused); };
    struct Case {
        WallpaperRenderState old, now;
        bool qualifies;
        const char* what;
    };
    // Each of these three states breaks one condition. The species and extra tree cases also step
    // from 0.31 to 0.32, a step that would qualify alone, so only the added difference can turn
    // the answer to false.
    WallpaperRenderState moved = with(0.31);
    moved.preview->positionX = 0.41;
    WallpaperRenderState otherSpecies = with(0.32);
    otherSpecies.preview->treeSpeciesID = "birch";
    WallpaperRenderState plusTree = with(0.32);
    plusTree.objects.push_back(tree(0.7, 0.7));
    // A band's upper end belongs to the next band: 0.6 to 0.99 stays inside one, while 0.49 to 0.5
    // and 0.99 to 1.0 each cross into another. The last two rows show that a preview must exist on
    // both sides.
    std::vector<Case> cases = {
        {with(0.31), with(0.32), true, "within the sprout band"},
        {with(0.31), with(0.31, true), true, "paused"},
        {with(0.6), with(0.99), true, "within the sapling band"},
        {with(0.49), with(0.5), false, "crossing 0.5"},
        {with(0.99), with(1.0), false, "crossing 1.0"},
        {with(NAN), with(0.2), true, "not a number is band 0"},
        {with(NAN), with(0.7), false, "not a number is not band 1"},
        {with(0.31), moved, false, "moved"},
        {with(0.31), otherSpecies, false, "another species"},
        {with(0.31), plusTree, false, "another object too"},
        {base, with(0.31), false, "no preview before"},
        {with(0.31), base, false, "no preview after"},
    };
    for (const Case& c : cases) EXPECT_EQ(ForestWallpaperScene::isPreviewProgressOnlyChange(c.old, c.now), c.qualifies) << c.what;
}

TEST_F(ForestScene, AProgressChangeTouchesUpTheMarkerAndKeepsEveryNode) {
    scene->update(withPreview(state, 0.31));
    auto before = children();
    // From 0.31 to 0.32 stays inside one band, so the marker is adjusted in place and counted as
    // an incremental update, not as a full render.
    scene->update(withPreview(state, 0.32));
    EXPECT_EQ(scene->fullRenderCount(), 1);
    EXPECT_EQ(scene->incrementalPreviewUpdateCount(), 1);
    EXPECT_EQ(children(), before);

    // A marker that is not there (touch-up fails) falls back to a full render.
    scene->touchUpSucceeds = false;
    // This step would qualify for a touch-up as well, but the attempt fails. It must not count as
    // incremental, so that counter stays at 1 while full renders go to 2.
    scene->update(withPreview(state, 0.33));
    EXPECT_EQ(scene->fullRenderCount(), 2);
    EXPECT_EQ(scene->incrementalPreviewUpdateCount(), 1);
}

TEST_F(ForestScene, ThrottlingAloneRebuildsTheLandscape) {
    scene->update(state);
    // The throttle flag is the only field that changes. It reaches the landscape's key as a
    // saturation of 0.72, so the old landscape no longer fits.
    state.isRenderingThrottled = true;
    scene->update(state);
    EXPECT_EQ(scene->landscapeRenderCount(), 2);
    ASSERT_TRUE(scene->landscape());
    EXPECT_EQ(scene->landscape()->key.saturation, 0.72);
    EXPECT_TRUE(scene->needsMaskedLayerBake());  // nothing shows the scene yet
}

TEST_F(ForestScene, ANewObjectKeepsTheLandscapeNodes) {
    scene->update(state);
    ASSERT_EQ(scene->landscape()->nodeCount, 3u);
    auto before = children();
    state.objects.push_back(tree(0.8, 0.8));
    scene->update(state);
    auto after = children();
    EXPECT_EQ(scene->landscapeRenderCount(), 1);
    ASSERT_EQ(after.size(), 6u);
    // The landscape nodes come first among the children, so indexes 0 to 2 must be the same
    // pointers and index 3 is the first tree.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_NE(after[3], before[3]);  // the trees are drawn again

    // A landscape whose nodes went missing is not trusted.
    scene->removeAllChildren();
    // Back to two trees, so three landscape nodes and two trees make five again. Adding a tree did
    // not rebuild the landscape above, so the second build here comes from the missing nodes.
    state.objects.pop_back();
    scene->update(state);
    EXPECT_EQ(scene->landscapeRenderCount(), 2);
    EXPECT_EQ(children().size(), 5u);
}

TEST_F(ForestScene, OnlyNoticeableResizesRenderOnceOnTheNextTurn) {
    scene->update(state);
    // The loop runs after this resize to show that no render was queued at all, rather than one
    // merely waiting for its turn.
    scene->setSize({1441.5, 900});
    loop.runUntilIdle();
    EXPECT_EQ(scene->fullRenderCount(), 1);

    // Three resizes before the loop turns share one queued render. It uses the size found when it
    // runs, so the count rises by one and the last size, 1600 × 920, is the one drawn.
    scene->setSize({1442, 900});
    scene->setSize({1500, 910});
    scene->setSize({1600, 920});
    EXPECT_TRUE(scene->hasPendingResizeRender());
    EXPECT_EQ(scene->fullRenderCount(), 1);
    loop.runUntilIdle();
    EXPECT_EQ(scene->fullRenderCount(), 2);
    EXPECT_EQ(scene->lastRenderedSize(), (Size{1600, 920}));

    // A scene gone before its turn leaves the queued render nothing to do.
    scene->setSize({1700, 920});
    // No expectation follows. The loop still runs the queued turn, which must cope with the scene
    // having been destroyed.
    scene.reset();
    loop.runUntilIdle();
}

TEST_F(ForestScene, APausedHostLeavesSizeChangesToTheNextUpdate) {
    ForestSceneRendererView host(loop);
    host.setScene(scene);
    scene->update(state);
    // Deactivating the scene pauses its host, and the resize below then leads to no render even
    // after the loop has run.
    scene->setActive(false);
    EXPECT_TRUE(host.isPaused());
    scene->setSize({1000, 700});
    loop.runUntilIdle();
    EXPECT_EQ(scene->fullRenderCount(), 1);
    scene->setActive(true);
    scene->update(state);  // the same state at another size renders
    EXPECT_EQ(scene->fullRenderCount(), 2);
}

TEST(SceneFrameRate, ThirtyWhileAnEffectMayPlayAndRuns) {
    Date start(1000);
    WallpaperRenderState effect = stateWith({});
    WallpaperCompletionEffect completion;
    completion.startedAt = start;
    completion.duration = 1.2;
    effect.completionEffect = completion;
    // Each copy flips a single switch, so a drop to 1 frame per second at 0.5 s, well inside the
    // effect, can only come from that switch.
    auto effectsOff = effect, reduced = effect, systemReduced = effect;
    effectsOff.wallpaperSettings.completionEffectsEnabled = false;
    reduced.wallpaperSettings.reduceMotion = true;
    systemReduced.systemReduceMotionEnabled = true;
    struct Case {
        WallpaperRenderState state;
        double at;
        std::optional<double> deadline;
        int rate;
        const char* what;
    };
    // Both spans include their start and exclude their end: an effect of 1.2 s still gives 30 at
    // 1.19 and gives 1 at 1.2, and a deadline of 0.6 gives 1 at 0.6. Reduced motion silences the
    // effect but not a cadence deadline.
    std::vector<Case> cases = {
        {effect, 0, {}, 30, "as it starts"},
        {effect, 1.19, {}, 30, "just before its end"},
        {effect, 1.2, {}, 1, "at its end"},
        {effect, -0.1, {}, 1, "before its start"},
        {effectsOff, 0.5, {}, 1, "effects off"},
        {reduced, 0.5, {}, 1, "reduced motion"},
        {systemReduced, 0.5, {}, 1, "the system's reduce motion"},
        {stateWith({}), 0.5, 0.6, 30, "before the cadence deadline"},
        {stateWith({}), 0.6, 0.6, 1, "at the cadence deadline"},
        {reduced, 0.5, 0.6, 30, "a cadence under reduced motion"},
        {stateWith({}), 0.5, {}, 1, "at rest"},
    };
    for (const Case& c : cases) {
        std::optional<Date> deadline;
        // Case times are seconds after the start. An empty deadline stays empty here, so "no
        // cadence held" is tested apart from a deadline that has passed.
        if (c.deadline) deadline = start + *c.deadline;
        EXPECT_EQ(ForestWallpaperScene::framesPerSecond(c.state, start + c.at, deadline), c.rate) << c.what;
    }
}

TEST_F(ForestScene, TheRateReachesTheHostAndDropsWhenTheEffectIsOver) {
    // The host is given a pointer to the target, so the target is declared first and outlives it.
    ImmediateTarget target;
    ForestSceneRendererView host(loop);
    host.moveToWindow(&target, 1);
    host.setScene(scene);
    WallpaperCompletionEffect effect;
    effect.startedAt = now();
    effect.duration = 1.2;
    state.completionEffect = effect;
    scene->update(state);
    EXPECT_EQ(host.preferredFramesPerSecond(), 30);
    loop.advance(1.3);
    // Nothing recomputes the rate until the next update.
    EXPECT_EQ(host.preferredFramesPerSecond(), 30);
    scene->update(state);
    EXPECT_EQ(host.preferredFramesPerSecond(), 1);
}

TEST_F(ForestScene, TheCadenceHoldsToTheLatestEnd) {
    // Scene actions start on the frame after they were run, so an end lands within a frame or two.
    ImmediateTarget target;
    ForestSceneRendererView host(loop);
    host.moveToWindow(&target, 1);
    host.setScene(scene);
    scene->update(state);
    Date first = now();
    scene->holdTransitionCadence(0.5);
    EXPECT_EQ(host.preferredFramesPerSecond(), 30);
    loop.advance(0.2);
    // Held at 0.2 s for 0.8 s, the end moves from 0.5 to 1.0. At 0.9 s the rate is therefore still
    // 30, and at 1.1 s it is 1, this time without an update of the scene.
    scene->holdTransitionCadence(0.8);
    EXPECT_NEAR(*scene->transitionCadenceDeadline() - first, 1.0, 1e-6);
    loop.advance(0.7);  // well past the first hold's end
    EXPECT_EQ(host.preferredFramesPerSecond(), 30);
    loop.advance(0.2);  // past the second's
    EXPECT_EQ(host.preferredFramesPerSecond(), 1);

    scene->holdTransitionCadence(0.8);
    Date end = *scene->transitionCadenceDeadline();
    loop.advance(0.1);
    // It is now 1.2 s after the first hold and the current end is 1.9. A hold of 0.5 s would end
    // at 1.7, so it is ignored. The check at 1.8 falls between the two and still finds 30; at 2.0
    // the rate has dropped.
    scene->holdTransitionCadence(0.5);  // 0.7 s remain: an earlier end changes nothing
    EXPECT_EQ(*scene->transitionCadenceDeadline(), end);
    loop.advance(0.6);
    EXPECT_EQ(host.preferredFramesPerSecond(), 30);
    loop.advance(0.2);
    EXPECT_EQ(host.preferredFramesPerSecond(), 1);
}

TEST_F(ForestScene, MaskedLayersAreBakedOnceAViewTakesTheScene) {
    auto masked = std::make_shared<MaskedScene>(Size{1440, 900}, loop);
    masked->update(state);
    ASSERT_EQ(masked->children()[1]->kind(), platform::scene::NodeKind::crop);
    EXPECT_TRUE(masked->needsMaskedLayerBake());

    ForestSceneRendererView host(loop);
    // No drawing target is needed for baking, only the scale of 2: the layer's 61 points become
    // the 122 pixels checked below.
    host.moveToWindow(nullptr, 2);
    host.setScene(masked);
    EXPECT_FALSE(masked->needsMaskedLayerBake());
    auto baked = masked->children()[1];
    ASSERT_EQ(baked->kind(), platform::scene::NodeKind::sprite);
    // The cast is valid only because the assertion above ends the test for any other kind of node.
    auto& sprite = static_cast<platform::scene::SpriteNode&>(*baked);
    EXPECT_EQ(sprite.name(), "island-contact-shadow");
    EXPECT_EQ(sprite.zPosition(), 5.1);
    EXPECT_EQ(*sprite.userValue("assetPath")->string(), "assets/focus-forest-cozy-v2/shadows/island-shadow.png");
    // The layer's 60 × 40 around (200.4, 150.6), extended outward to whole points.
    EXPECT_EQ(sprite.size(), (Size{61, 41}));
    // Across, 170.4 to 230.4 widens to 170 to 231, which is 61 with its middle at 200.5. Down,
    // 130.6 to 170.6 widens to 130 to 171, which is 41 with its middle at 150.5.
    EXPECT_EQ(sprite.position(), (platform::scene::Point{200.5, 150.5}));
    EXPECT_EQ(sprite.texture()->pixelWidth(), 122);
    // Baking swaps one node for one node, so the landscape's count still matches and the two trees
    // follow it.
    EXPECT_EQ(masked->children().size(), masked->landscape()->nodeCount + 2);

    // A new tree keeps the baked landscape; only a new landscape bakes again.
    state.objects.push_back(tree(0.5, 0.5));
    masked->update(state);
    EXPECT_EQ(masked->children()[1], baked);
}

namespace {

// A landscape whose masked layer draws a wide band of cached art through a small window, beside
// a plain sprite of other cached art.
class WindowedScene : public FixtureScene {
public:
    using FixtureScene::FixtureScene;
    // Returns the cached texture or draws and caches a new one. Green climbs by 4 per column, from
    // 0 to 252, so art that is shifted or stretched differently changes the pixels compared later.
    static platform::scene::TexturePtr art(const std::string& key, double red) {
        auto texture = ForestSceneCaches::assets().object(key);
        if (!texture) {
            std::vector<std::uint8_t> rgba;
            for (int i = 0; i < 64 * 8; ++i) rgba.insert(rgba.end(), {std::uint8_t(red * 255), std::uint8_t(i % 64 * 4), 90, 255});
            texture = platform::scene::Texture::fromRGBA(64, 8, rgba);
            ForestSceneCaches::assets().setObject(key, texture, decodedImageCost(64, 8));
        }
        return texture;
    }
    Landscape buildLandscape(const WallpaperRenderState& state, const LandscapeKey& key,
                             const WallpaperBackgroundPalette& palette) override {
        Landscape landscape = FixtureScene::buildLandscape(state, key, palette);
        auto crop = platform::scene::CropNode::make(platform::scene::SpriteNode::make(platform::scene::Color::white(), {100, 100}));
        auto band = platform::scene::SpriteNode::make(art("test/band#linear", 0.8), {900, 60});
        // The tint at half strength has to survive baking too, or the frames before and after
        // would differ.
        band->setColor({0.2, 0.6, 0.3, 1});
        band->setColorBlendFactor(0.5);
        crop->addChild(band);
        crop->setPosition({400, 300});
        crop->setZPosition(5.1);
        crop->setName("island-shadow");
        // Index 1 is where the test looks for the layer, both before and after it is baked.
        insertChild(crop, 1);
        auto plain = platform::scene::SpriteNode::make(art("test/plain#linear", 0.3), {64, 8});
        plain->setPosition({700, 700});
        plain->setZPosition(5.2);
        insertChild(plain, 2);
        // Counted again after the two inserts, since the fixture's own count leaves them out.
        // Taking all children is right only while the scene holds nothing but the landscape.
        landscape.nodeCount = children().size();
        return landscape;
    }
};

// The caller owns the returned surface and must destroy it. The flush finishes pending drawing,
// which cairo requires before the pixels are read directly.
cairo_surface_t* frameOf(const platform::scene::Scene& scene) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1440, 900);
    platform::scene::Renderer().render(scene, image);
    cairo_surface_flush(image);
    return image;
}

} // namespace

TEST_F(ForestScene, ABakedLayerHoldsOnlyWhatItsMaskShowsAndItsArtIsLetGo) {
    ForestSceneCaches::assets().removeAllObjects();
    auto windowed = std::make_shared<WindowedScene>(Size{1440, 900}, loop);
    windowed->update(state);
    // Drawn before a host takes the scene, because setting the scene on a host replaces the masked
    // layer with its baked sprite.
    cairo_surface_t* masked = frameOf(*windowed);

    ForestSceneRendererView host(loop);
    host.moveToWindow(nullptr, 1);
    host.setScene(windowed);
    auto baked = windowed->children()[1];
    ASSERT_EQ(baked->kind(), platform::scene::NodeKind::sprite);
    // The 100 × 100 window over a 900 × 60 band: 100 × 60 around the layer's place.
    auto& sprite = static_cast<platform::scene::SpriteNode&>(*baked);
    EXPECT_EQ(sprite.size(), (Size{100, 60}));
    EXPECT_EQ(sprite.position(), (platform::scene::Point{400, 300}));
    cairo_surface_t* flat = frameOf(*windowed);
    // Compares every row of the 900, byte for byte. The visible part spans x 350 to 450 and y 270
    // to 330, whole pixels at scale 1, so no edge needs blending.
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(masked), cairo_image_surface_get_data(flat),
                          std::size_t(cairo_image_surface_get_stride(flat)) * 900),
              0)
        << "the baked layer shows the same pixels";
    cairo_surface_destroy(masked);
    cairo_surface_destroy(flat);

    // The band's art is shown by nothing now; the plain sprite's stays cached.
    EXPECT_FALSE(ForestSceneCaches::assets().contains("test/band#linear"));
    EXPECT_TRUE(ForestSceneCaches::assets().contains("test/plain#linear"));
    ForestSceneCaches::assets().removeAllObjects();
}

namespace {

// Two translucent masked layers, the second inside the first, and a plain sprite whose z the test
// chooses; with `apart`, the second layer lies far from the first.
class ShadowPairScene : public FixtureScene {
public:
    ShadowPairScene(Size size, platform::RunLoop& loop, double plainZ, bool apart)
        : FixtureScene(size, loop), plainZ_(plainZ), apart_(apart) {}
    Landscape buildLandscape(const WallpaperRenderState& state, const LandscapeKey& key,
                             const WallpaperBackgroundPalette& palette) override {
        Landscape landscape = FixtureScene::buildLandscape(state, key, palette);
        // The contents are 40 wider and 10 lower than the window, so the mask cuts the sides and
        // the contents end short of it above and below. The outer layer's 300 × 200 window
        // therefore shows 300 × 190.
        auto layer = [&](const char* name, platform::scene::Point at, Size window, platform::scene::Color color, double z) {
            auto crop = platform::scene::CropNode::make(platform::scene::SpriteNode::make(platform::scene::Color::white(), window));
            crop->addChild(platform::scene::SpriteNode::make(color, {window.width + 40, window.height - 10}));
            crop->setPosition(at);
            crop->setZPosition(z);
            crop->setName(name);
            addChild(crop);
        };
        // The outer layer shows x 250 to 550 and y 205 to 395. At (410, 290) the inner one shows x
        // 310 to 510 and y 235 to 345, wholly inside, so a shared image need be no larger than the
        // outer layer.
        layer("shadow-outer", {400, 300}, {300, 200}, {0.1, 0.1, 0.3, 0.37}, 5);
        layer("shadow-inner", apart_ ? platform::scene::Point{1200, 800} : platform::scene::Point{410, 290}, {200, 120},
              {0.3, 0.1, 0.1, 0.53}, 5.1);
        auto plain = platform::scene::SpriteNode::make(platform::scene::Color{0.8, 0.7, 0.2, 0.6}, {120, 90});
        plain->setPosition({380, 310});
        // The layers lie at 5 and 5.1. A z of 9 is above both and 5.05 is between them; 5 ties
        // with the outer layer, and being added after it, the sprite still counts as between.
        plain->setZPosition(plainZ_);
        plain->setAlpha(0);  // hidden now, but drawn between the layers once it shows
        addChild(plain);
        landscape.nodeCount = children().size();
        return landscape;
    }

private:
    double plainZ_;
    bool apart_;
};

// Counts the images left under either layer's name; a shared one keeps the outer name. A layer
// still masked is counted too, but fails the expectation.
int spritesBakedFrom(const platform::scene::Scene& scene) {
    int count = 0;
    for (const NodePtr& child : scene.children())
        if (child->name() == "shadow-outer" || child->name() == "shadow-inner") {
            EXPECT_EQ(child->kind(), platform::scene::NodeKind::sprite) << child->name();
            ++count;
        }
    return count;
}

} // namespace

TEST_F(ForestScene, MaskedLayersDrawnOneAfterTheOtherShareOneBakedImage) {
    struct Case {
        double plainZ;
        bool apart;
        int images;
    };
    // Nothing between them: one image the size of the outer layer. A sprite between them in z,
    // even one not shown now, or a second layer far away: each keeps its own.
    for (Case c : {Case{9, false, 1}, Case{5.05, false, 2}, Case{5, false, 2}, Case{9, true, 2}}) {
        auto pair = std::make_shared<ShadowPairScene>(Size{1440, 900}, loop, c.plainZ, c.apart);
        pair->update(state);
        cairo_surface_t* masked = frameOf(*pair);
        ForestSceneRendererView host(loop);
        host.moveToWindow(nullptr, 1);
        host.setScene(pair);
        EXPECT_EQ(spritesBakedFrom(*pair), c.images) << c.plainZ << " " << c.apart;
        if (c.images == 1) {
            EXPECT_EQ(pair->childNamed("shadow-outer")->accumulatedFrame().size, (Size{300, 190}));
        }
        // The same picture, but for rounding where the two translucent layers overlap.
        cairo_surface_t* flat = frameOf(*pair);
        // Two translucent layers merged into one image are rounded at different steps than when
        // each is blended onto the scene, so a channel may be off by one level. The largest
        // difference over all bytes is kept.
        int worst = 0;
        const unsigned char* a = cairo_image_surface_get_data(masked);
        const unsigned char* b = cairo_image_surface_get_data(flat);
        for (std::size_t i = 0; i < std::size_t(cairo_image_surface_get_stride(flat)) * 900; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
        EXPECT_LE(worst, 1) << c.plainZ << " " << c.apart;
        cairo_surface_destroy(masked);
        cairo_surface_destroy(flat);
    }
}

} // namespace forest_scene_test

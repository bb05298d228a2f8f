// The active-tree marker with its progress line, the planting effect's timeline from its start
// and after a full render half-way, and the focus rim and dimmer. The scene's clock is moved by
// hand, and the wall clock with it.

#include "ForestTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

namespace marker_test {

using namespace orvane;
using namespace orvane::testing;
using platform::Date;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::Path;
using platform::scene::Point;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::SpriteNodePtr;

namespace {

constexpr double sceneStart = 100;  // the scene's own clock at the state's "now"

// The loop supplies the wall clock, on which effects are dated, while runActions() supplies the
// scene's clock. The two start at different values, so a test moves them together through at().
struct Marker : ::testing::Test {
    platform::ManualRunLoop loop{Date(900000000)};
    Date start = loop.clock().now();
    ForestWallpaperScenePtr forest = ForestWallpaperScene::make({1920, 1080}, loop);
    WallpaperRenderState state = stateWith({});

    // Fixed slots replace those of the layout, so trees and the preview stand at known points such
    // as "a" and "b".
    Marker() { state.treeSlotsOverride = fourSlots(); }

    // Moves both clocks to `seconds` after the start.
    void at(double seconds) {
        // The wall clock moves first, so that anything the scene does while its actions run sees
        // the matching time. Actions begin at the first frame after they are queued, which is why
        // the tests call at() once for the starting time before they move on.
        loop.setNow(start + seconds);
        runActions(*forest, sceneStart + seconds);
    }
    NodePtr marker() const { return forest->childNamed("active-tree-marker"); }
    std::shared_ptr<ShapeNode> part(const NodePtr& parent, const std::string& name) const {
        return std::dynamic_pointer_cast<ShapeNode>(parent->childNamed(name));
    }
    SpriteNodePtr preview() const { return std::dynamic_pointer_cast<SpriteNode>(forest->childNamed("preview-tree")); }
    // Needs the completion marker to be in the scene; ask for the rings only after checking that
    // it is there, or while it must be.
    std::vector<NodePtr> rings() const { return named(*forest->childNamed("completion-marker"), "completion-ring"); }
    NodePtr glow() const { return forest->childNamed("completion-marker")->childNamed("completion-glow"); }
    // Works on a copy, so the fixture's idle state stays usable for ending the session later.
    WallpaperRenderState running(double progress, bool paused = false) const {
        WallpaperRenderState s = state;
        s.isFocusActive = true;
        s.preview = previewIn(slot("b", 0.5, 0.5), progress, paused);
        return s;
    }
};

std::vector<Point> pointsOf(const Path& path) {
    std::vector<Point> points;
    // A close element carries no point of its own, so it is skipped.
    for (const auto& e : path.elements())
        if (e.verb != Path::Verb::close) points.push_back(e.points[0]);
    return points;
}

} // namespace

TEST(ProgressPath, RunsClockwiseFromTheTopCorner) {
    const double w = 40, h = 20;
    struct Case {
        double progress;
        std::vector<Point> points;
        bool closed;
    };
    // The four corners of a 40 × 20 diamond, with the start repeated at the end. Each edge stands
    // for a quarter of the progress, whatever its direction.
    std::vector<Point> full = {{0, 10}, {20, 0}, {0, -10}, {-20, 0}, {0, 10}};
    // 0.375 is one and a half edges: the whole first edge, then half of the way from (20, 0) to
    // (0, -10), which ends at (10, -5). Values above 1 count as full, while zero, negative values
    // and NaN give an empty path.
    for (const Case& c : {Case{0.25, {{0, 10}, {20, 0}}, false}, Case{0.375, {{0, 10}, {20, 0}, {10, -5}}, false},
                          Case{1.0, full, true}, Case{1.7, full, true}, Case{0, {}, false}, Case{-0.1, {}, false},
                          Case{NAN, {}, false}}) {
        Path path = ForestWallpaperScene::progressPath(c.progress, w, h);
        EXPECT_EQ(pointsOf(path), c.points) << c.progress;
        // The empty check comes first because back() must not be called on an empty list of
        // elements.
        EXPECT_EQ(!path.isEmpty() && path.elements().back().verb == Path::Verb::close, c.closed) << c.progress;
    }
}

TEST_F(Marker, TheMarkerLiesUnderTheGrowingTreeWithItsProgress) {
    forest->update(running(0.3));
    ASSERT_TRUE(marker() && preview());
    const auto& metrics = forest->landscape()->metrics;
    auto geometry = ForestWallpaperScene::markerGeometry(metrics, ForestWallpaperScene::treeWidth(
                                                                     metrics, TreeSpecies::resolve("oak"), 0.9));
    EXPECT_EQ(forest->currentPreviewGeometry(), geometry);
    // However small the tree, the marker is never narrower than 29 units of the sprite scale; its
    // height is half its width, as for a tile seen at an angle.
    EXPECT_GE(geometry.size.width, metrics.spriteScale * 29);
    EXPECT_EQ(geometry.size.height, geometry.size.width / 2);
    EXPECT_EQ(marker()->position(), preview()->position());
    // The field lies a hair below depth 31, the tree's own depth at this slot, so it passes under
    // a tree there. The track at 93.003 lies above the world trees but under the preview's 94.
    EXPECT_DOUBLE_EQ(part(marker(), "active-tree-field")->zPosition(), 31 - 0.004);
    EXPECT_EQ(part(marker(), "active-tree-track")->zPosition(), 93.003);
    EXPECT_EQ(part(marker(), "active-tree-progress")->path(),
              ForestWallpaperScene::progressPath(0.3, geometry.size.width, geometry.size.height));
    // The preview stands in front of every tree; the outlines only fall behind the lifted tree.
    EXPECT_EQ(preview()->zPosition(), 94);
}

TEST_F(Marker, PausingAndProgressOnlyTouchUpTheMarker) {
    forest->update(running(0.31));
    ASSERT_EQ(forest->fullRenderCount(), 1);
    // Taken once, because progress and pausing change neither the tree's slot nor the marker's
    // size.
    auto geometry = forest->currentPreviewGeometry()->size;
    struct Step {
        double progress;
        bool paused;
        double markerAlpha, treeAlpha;
    };
    // Pausing dims both the marker and the tree, and going on restores them. The last step changes
    // progress alone.
    for (Step s : {Step{0.32, true, 0.52, 0.44}, Step{0.33, false, 1.0, 0.86}, Step{0.4, false, 1.0, 0.86}}) {
        forest->update(running(s.progress, s.paused));
        EXPECT_EQ(forest->fullRenderCount(), 1);
        EXPECT_EQ(marker()->alpha(), s.markerAlpha) << s.progress;
        EXPECT_EQ(marker()->xScale(), 1);
        // The first update left the marker growing in from alpha 0 and scale 0.86. A touch-up ends
        // that animation and sets the final values at once.
        EXPECT_FALSE(marker()->hasActions());
        EXPECT_EQ(preview()->alpha(), s.treeAlpha) << s.progress;
        Path expected = ForestWallpaperScene::progressPath(s.progress, geometry.width, geometry.height);
        EXPECT_EQ(part(marker(), "active-tree-progress")->path(), expected);
        EXPECT_EQ(part(marker(), "active-tree-progress-glow")->path(), expected);
    }
    // One touch-up for each of the three steps, with the full render count still at 1.
    EXPECT_EQ(forest->incrementalPreviewUpdateCount(), 3);
    // A lost node falls back to a full render.
    marker()->removeFromParent();
    // The progress change alone would be a touch-up, but with the marker gone there is nothing to
    // touch, so the scene is drawn anew.
    forest->update(running(0.41));
    EXPECT_EQ(forest->fullRenderCount(), 2);
}

TEST_F(Marker, TheMarkerGrowsInOnlyInANewSlotAndWithMotionAllowed) {
    forest->update(running(0.3));
    // No frame has run yet, so these are the starting values of the animation.
    EXPECT_EQ(marker()->alpha(), 0);
    EXPECT_EQ(marker()->xScale(), 0.86);
    // The faster frame rate is asked for only as long as the growth lasts, 0.52 seconds.
    EXPECT_NEAR(*forest->transitionCadenceDeadline() - start, 0.52, 1e-6);
    EXPECT_EQ(forest->targetFramesPerSecond(), 30);
    at(0);
    at(0.52);
    EXPECT_EQ(marker()->alpha(), 1);
    EXPECT_EQ(marker()->xScale(), 1);

    // The same slot after a full render: shown at once.
    WallpaperRenderState more = running(0.3);
    // Another tree in the state forces a full render while the preview stays in its slot.
    more.objects.push_back(treeOn("a", 0.3, 0.3));
    forest->update(more);
    EXPECT_EQ(marker()->alpha(), 1);
    EXPECT_FALSE(marker()->hasActions());

    struct Case {
        bool reduceMotion, systemReduceMotion, throttled;
    };
    // Any one of the three switches is enough to stop the motion, so each is turned on alone.
    for (Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}}) {
        // A new scene has not shown this slot before, so only the switch can be the reason that
        // nothing grows in.
        auto fresh = ForestWallpaperScene::make({1920, 1080}, loop);
        WallpaperRenderState s = running(0.3);
        s.wallpaperSettings.reduceMotion = c.reduceMotion;
        s.systemReduceMotionEnabled = c.systemReduceMotion;
        s.isRenderingThrottled = c.throttled;
        fresh->update(s);
        auto m = fresh->childNamed("active-tree-marker");
        EXPECT_EQ(m->alpha(), 1);
        EXPECT_FALSE(m->hasActions());
    }
}

TEST_F(Marker, APlantingPlaysGlowRingsAndSettleThenTheRateFalls) {
    WorldObject planted = treeOn("a", 0.3, 0.3);
    state.objects = {planted};
    state.completionEffect = plantingOf(planted, start);
    forest->update(state);
    EXPECT_EQ(forest->targetFramesPerSecond(), 30);
    auto tree = worldTree(*forest, planted);
    ASSERT_TRUE(tree && forest->childNamed("completion-marker"));
    Point base = tree->position();
    // The tree rises by four units of the sprite scale, but by at least 2 points, so the movement
    // can be seen on a small island.
    double lift = std::max(forest->landscape()->metrics.spriteScale * 4, 2.0);
    // These pointers keep the nodes alive after the effect removes them, so parent() can still be
    // asked about a finished ring.
    auto ring0 = rings()[0], ring1 = rings()[1];
    auto glowNode = glow();
    EXPECT_EQ(ring0->zPosition(), 93.003);
    // Under the tree's own depth, though the tree is lifted in front while the effect runs.
    EXPECT_DOUBLE_EQ(glowNode->zPosition(), 30.6 - 0.004);
    EXPECT_EQ(tree->zPosition(), 94);

    at(0);
    at(0.1);
    // The glow waits until 0.1, then brightens over 0.2 seconds: half at 0.2, full at 0.3.
    EXPECT_NEAR(glowNode->alpha(), 0, 1e-9);
    EXPECT_EQ(ring0->alpha(), 1);
    at(0.2);
    EXPECT_NEAR(glowNode->alpha(), 0.5, 1e-9);
    at(0.3);
    EXPECT_NEAR(glowNode->alpha(), 1, 1e-9);
    EXPECT_EQ(tree->position(), base);
    at(0.42);
    // The tree rests until 0.3, is highest and widest at 0.42 and is back at its base by 0.7.
    EXPECT_NEAR(tree->position().y, base.y + lift, 1e-9);
    EXPECT_NEAR(tree->xScale(), 1.035, 1e-9);
    at(0.56);
    // The first ring runs from 0.2 to 0.92, so 0.56 is its middle. The second starts at 0.28 with
    // the same 0.72 seconds: 0.28 of them have passed, which leaves an alpha of about 0.61.
    EXPECT_NEAR(ring0->alpha(), 0.5, 1e-9);
    EXPECT_NEAR(ring0->xScale(), 1.36, 1e-9);
    EXPECT_NEAR(ring1->alpha(), 1 - 0.28 / 0.72, 1e-9);
    at(0.7);
    EXPECT_NEAR(tree->position().y, base.y, 1e-9);
    EXPECT_NEAR(tree->xScale(), 1, 1e-9);
    at(0.95);
    EXPECT_NEAR(glowNode->alpha(), 1, 1e-9);
    EXPECT_FALSE(ring0->parent());  // the first ring is done at 0.92
    EXPECT_TRUE(ring1->parent());
    at(1.09);
    // The glow fades during the last 0.22 seconds, from 0.98 to 1.2, so 1.09 is half-way.
    EXPECT_NEAR(glowNode->alpha(), 0.5, 1e-9);
    EXPECT_EQ(forest->targetFramesPerSecond(), 30);
    at(1.2);
    EXPECT_FALSE(forest->childNamed("completion-marker"));
    // With the marker removed nothing moves any more, so the rate drops from 30 to 1 and the tree
    // returns to its own depth.
    EXPECT_EQ(forest->targetFramesPerSecond(), 1);
    EXPECT_NEAR(tree->position().y, base.y, 1e-9);
    EXPECT_DOUBLE_EQ(tree->zPosition(), 30.6);
}

TEST_F(Marker, AFullRenderHalfwayContinuesWithTheTimeLeft) {
    WorldObject planted = treeOn("a", 0.3, 0.3);
    state.objects = {planted};
    state.completionEffect = plantingOf(planted, start);
    forest->update(state);
    at(0);
    at(0.5);
    // A full render makes new nodes, so the tree, glow and rings have to be looked up again below;
    // the old pointers would show nothing of the new effect.
    forest->render(state);
    auto tree = worldTree(*forest, planted);
    Point base = tree->position();
    double lift = std::max(forest->landscape()->metrics.spriteScale * 4, 2.0);
    auto glowNode = glow();
    auto both = rings();
    ASSERT_EQ(both.size(), 2u);

    at(0.5);
    // The new glow begins clear again and takes 0.2 seconds to brighten, without the first wait.
    EXPECT_EQ(glowNode->alpha(), 0);
    at(0.6);
    EXPECT_NEAR(glowNode->alpha(), 0.5, 1e-9);
    at(0.62);
    EXPECT_NEAR(tree->position().y, base.y + lift, 1e-9);  // the settle starts again at once
    at(0.85);
    // 0.7 seconds remain of the 1.2, and both rings now share that time: 0.85 is the middle
    // between 0.5 and 1.2.
    for (const auto& ring : both) EXPECT_NEAR(ring->alpha(), 0.5, 1e-9);
    EXPECT_NEAR(both[1]->xScale(), 1 + 1.06 * 0.5, 1e-9);
    at(0.98);
    EXPECT_NEAR(glowNode->alpha(), 1, 1e-9);
    at(1.19);
    EXPECT_TRUE(forest->childNamed("completion-marker"));
    // The end still counts from the effect's own start, so a render half-way does not make it last
    // longer.
    at(1.2);
    EXPECT_FALSE(forest->childNamed("completion-marker"));
    EXPECT_FALSE(glowNode->parent());
    EXPECT_EQ(forest->targetFramesPerSecond(), 1);
}

TEST_F(Marker, AnEffectWithoutItsTreeStillGlowsAndAnEndedOneIsNotDrawn) {
    WorldObject planted = treeOn("a", 0.3, 0.3);
    state.completionEffect = plantingOf(planted, start);  // the object is not in the state
    forest->update(state);
    ASSERT_TRUE(forest->childNamed("completion-marker"));
    EXPECT_EQ(rings().size(), 2u);
    // With no tree to take the place from, the effect goes by its slot id; the zero coordinates
    // are not used for a known slot.
    EXPECT_EQ(forest->childNamed("completion-marker")->position(),
              ForestWallpaperScene::worldPosition("a", 0, 0, forest->landscape()->metrics));

    state.objects = {planted};
    // 1.3 is past the effect's length of 1.2, so although the tree is now there, nothing is drawn.
    loop.setNow(start + 1.3);
    forest->update(state);
    EXPECT_FALSE(forest->childNamed("completion-marker"));
    // Starting the effect afresh rules out its age as the reason, which leaves only the setting.
    state.completionEffect->startedAt = start + 1.3;
    state.wallpaperSettings.completionEffectsEnabled = false;
    forest->update(state);
    EXPECT_FALSE(forest->childNamed("completion-marker"));
}

TEST_F(Marker, TheDimmerFadesOnlyWhenFocusStartsOrEnds) {
    auto dimmer = [&] { return forest->childNamed("focus-dimmer"); };
    WallpaperRenderState focus = running(0.2);
    forest->update(focus);
    // The first render has no earlier state to fade from, so the full dimming shows at once.
    EXPECT_EQ(dimmer()->alpha(), 0.18);
    EXPECT_FALSE(dimmer()->hasActions());
    EXPECT_FALSE(forest->childNamed("focus-rim")->isHidden());
    focus.objects.push_back(treeOn("a", 0.3, 0.3));
    forest->update(focus);  // focus in both renders: no fade
    EXPECT_FALSE(dimmer()->hasActions());
    // Brings the clocks to 1 second, so the fades below start from there.
    at(0);
    at(1);

    WallpaperRenderState idle = state;
    forest->update(idle);
    EXPECT_TRUE(forest->childNamed("focus-rim")->isHidden());
    // The fade-out is queued with a length of 0.5 seconds, hence the deadline at 1.5, but it
    // lowers the alpha only once a frame runs. At 1.25 it is half-way, at 0.09.
    EXPECT_EQ(dimmer()->alpha(), 0.18);
    EXPECT_NEAR(*forest->transitionCadenceDeadline() - start, 1.5, 1e-6);
    at(1);
    at(1.25);
    EXPECT_NEAR(dimmer()->alpha(), 0.09, 1e-9);
    at(1.5);
    EXPECT_EQ(dimmer()->alpha(), 0);

    forest->update(focus);
    EXPECT_EQ(dimmer()->alpha(), 0);
    at(1.5);
    // 0.9 seconds after the start of the new session the dimmer is back at its full 0.18.
    at(2.4);
    EXPECT_NEAR(dimmer()->alpha(), 0.18, 1e-9);

    // With reduced motion it switches at once.
    idle.wallpaperSettings.reduceMotion = true;
    forest->update(idle);
    EXPECT_EQ(dimmer()->alpha(), 0);
    EXPECT_FALSE(dimmer()->hasActions());
}

} // namespace marker_test

// Keeping the tree that matters visible: which trees count as covering it, how far they fade
// (alone or stacked), their shadows, the lift of the subject, and undoing it all.

#include "WallpaperTestSupport.h"

#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace focus_visibility_test {

using namespace orvane;
using namespace orvane::testing;
using platform::scene::Color;
using platform::scene::Point;
using platform::scene::Rect;
using platform::scene::SpriteNode;
using platform::scene::SpriteNodePtr;

namespace {

struct FocusVisibility : ::testing::Test {
    std::shared_ptr<scene::Scene> forest = scene::Scene::make({400, 400});
    // A 20 × 30 tree standing at (100, 100), its focus rectangle 20 × 10 around its foot: the
    // focus area is the tree grown by 4 points left and right and 3 at the top and bottom.
    SpriteNodePtr subject = add({100, 100}, {20, 30}, 30.5);
    Rect focusRect{90, 95, 20, 10};

    SpriteNodePtr add(Point at, scene::Size size, double z, double alpha = 1) {
        auto tree = SpriteNode::make(Color{0.1, 0.5, 0.2, 1}, size);
        tree->setPosition(at);
        tree->setZPosition(z);
        tree->setAlpha(alpha);
        forest->addChild(tree);
        return tree;
    }
    SpriteNodePtr shadowFor(const SpriteNodePtr& tree) {
        auto shadow = add(tree->position(), {30, 8}, tree->zPosition() - 0.002, 0.42);
        tree->userData().insert_or_assign("focusVisibilityShadow", shadow);
        return shadow;
    }
    ForestWallpaperFocusVisibilityState apply(const std::vector<SpriteNodePtr>& trees) {
        return ForestWallpaperFocusVisibilityState::apply(subject, trees, focusRect);
    }
};

} // namespace

TEST(FocusVisibilityAlpha, OccludersTogetherLetSeventyTwoPercentThrough) {
    const double table[] = {0.28, 0.1515, 0.1037, 0.0788, 0.0636};
    for (std::size_t n = 1; n <= 5; ++n) {
        double a = ForestWallpaperFocusVisibilityState::occluderAlpha(n);
        EXPECT_NEAR(a, table[n - 1], 5e-5) << n;
        EXPECT_NEAR(std::pow(1 - a, double(n)), 0.72, 1e-12) << n;
    }
}

TEST_F(FocusVisibility, OnlyTreesInFrontWhoseCoreCoversTheAreaFade) {
    // The focus area spans x 86 … 114 and y 82 … 118; an overlap must be 2.24 wide and 2.88 high.
    // Trees of 50 × 50 have a core inset by 6 left and right and 2.5 at top and bottom.
    struct Case {
        const char* what;
        Point at;
        double z;
        bool fades;
    };
    for (Case c : {Case{"covering it, in front", {100, 100}, 31, true},
                   Case{"at the subject's depth", {100, 100}, 30.5, false},
                   Case{"behind it", {100, 100}, 30.2, false},
                   Case{"its core 2.24 into the area's right margin", {130.76, 100}, 31, true},
                   Case{"its core just short of that", {130.86, 100}, 31, false},
                   Case{"its core 2.9 into the area's top margin", {100, 137.6}, 31, true},
                   Case{"its core just short of that", {100, 137.72}, 31, false},
                   Case{"only its transparent margin over the area", {134, 100}, 31, false}}) {
        auto tree = add(c.at, {50, 50}, c.z);
        auto state = apply({subject, tree});
        EXPECT_EQ(state.occluders.size(), c.fades ? 1u : 0u) << c.what;
        EXPECT_EQ(tree->alpha(), c.fades ? 0.28 : 1) << c.what;
        EXPECT_EQ(subject->zPosition(), 94) << c.what;
        EXPECT_EQ(state.subjectNaturalZPosition, 30.5) << c.what;
        tree->removeFromParent();
        subject->setZPosition(30.5);
    }
}

TEST_F(FocusVisibility, StackedOccludersShareTheFadeAndShadowsFadeWithTheirTrees) {
    auto faint = add({100, 104}, {40, 40}, 31, 0.1);
    auto full = add({100, 96}, {40, 40}, 31.2);
    auto faintShadow = shadowFor(faint);
    auto degenerate = add({100, 100}, {0, 40}, 31.3);
    auto state = apply({full, faint, degenerate});
    ASSERT_EQ(state.occluders.size(), 2u);
    double a = ForestWallpaperFocusVisibilityState::occluderAlpha(2);
    EXPECT_EQ(state.occluders[0].tree, full);
    EXPECT_EQ(full->alpha(), a);
    EXPECT_FALSE(state.occluders[0].shadow);
    EXPECT_FALSE(state.occluders[0].originalShadowAlpha);
    // Already fainter than a: the tree keeps its alpha, its shadow still fades.
    EXPECT_EQ(faint->alpha(), 0.1);
    EXPECT_EQ(state.occluders[1].originalAlpha, 0.1);
    EXPECT_EQ(state.occluders[1].shadow, faintShadow);
    EXPECT_EQ(state.occluders[1].originalShadowAlpha, 0.42);
    EXPECT_NEAR(faintShadow->alpha(), 0.42 * a, 1e-12);
    EXPECT_EQ(degenerate->alpha(), 1);

    // A shadow entry of another kind is no shadow.
    full->userData().insert_or_assign("focusVisibilityShadow", "not a node");
    full->setAlpha(1);
    subject->setZPosition(30.5);
    auto again = apply({full});
    ASSERT_EQ(again.occluders.size(), 1u);
    EXPECT_FALSE(again.occluders[0].shadow);
}

TEST_F(FocusVisibility, WithNothingInFrontTheSubjectIsStillLifted) {
    auto state = apply({subject, add({300, 300}, {40, 40}, 31)});
    EXPECT_TRUE(state.occluders.empty());
    EXPECT_EQ(subject->zPosition(), 94);
}

TEST_F(FocusVisibility, RestoringEndsAtTheRecordedAlphasWhetherTheFadeFinishedOrNot) {
    for (double stopAt : {0.6, 1.0}) {
        auto tree = add({100, 100}, {40, 40}, 31, 0.9);
        auto shadow = shadowFor(tree);
        auto state = apply({tree});
        ForestWallpaperFocusVisibilityState::scheduleRestoration(state.occluders, 0.5, 0.2);
        forest->update(10);
        forest->update(10.4);
        EXPECT_NEAR(tree->alpha(), 0.28, 1e-12);
        forest->update(10 + stopAt);
        if (stopAt < 0.7) {
            EXPECT_NEAR(tree->alpha(), 0.28 + (0.9 - 0.28) * 0.5, 1e-9);
        }

        ForestWallpaperScene::restoreFocusVisibility(state.subjectTree, state.subjectNaturalZPosition, state.occluders);
        EXPECT_EQ(subject->zPosition(), 30.5);
        EXPECT_EQ(tree->alpha(), 0.9);
        EXPECT_EQ(shadow->alpha(), 0.42);
        EXPECT_FALSE(tree->hasActions());
        EXPECT_FALSE(shadow->hasActions());
        forest->update(12);
        EXPECT_EQ(tree->alpha(), 0.9);
        tree->removeFromParent();
        shadow->removeFromParent();
    }
}

} // namespace focus_visibility_test

/*
 * Checks how actions run on a node change it as the scene's clock moves. The tests pass times
 * straight to Scene::update, so no real time goes by and each value can be worked out by hand. The
 * order matters throughout: an action is run, the next update only starts it, and later updates
 * move it on by the time between them. The tests then read position, scale, alpha and hasActions
 * to see where it stands, including when keys, pauses, tree changes or the action's own blocks
 * interfere.
 */
#include "platform/scene/Scene.h"
#include "platform/scene/SpriteNode.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace action_test {

using namespace orvane::platform::scene;

namespace {

// The update at 0 gives the scene a clock reading before the test runs an action. The tests then
// start at 1 or 10, so an action that wrongly counted from the earlier reading would show up as
// too far along.
struct Stage {
    std::shared_ptr<Scene> scene = Scene::make({100, 100});
    NodePtr node = Node::make("subject");
    Stage() {
        scene->addChild(node);
        scene->update(0);
    }
};

} // namespace

TEST(SceneActions, SequenceRunsItsPartsInTurnAgainstTheSceneClock) {
    Stage s;
    int blocks = 0;
    s.node->run(Action::sequence({Action::wait(1), Action::fadeOut(2), Action::run([&] { ++blocks; })}));
    struct Step {
        double time;
        double alpha;
        int blocks;
        bool running;
    };
    // The action starts at the first update after it was run.
    const Step steps[] = {{10, 1, 0, true},  {11, 1, 0, true}, {12, 0.5, 0, true},
                          {12.9, 0.05, 0, true}, {13, 0, 1, false}, {20, 0, 1, false}};
    // Started at 10, the wait ends at 11 and the fade lasts until 13, so 12.9 gives 1 - 1.9 / 2 =
    // 0.05. At 13 the fade ends, the block runs and the sequence is dropped, all in one update.
    // The step at 20 shows that the block does not run again.
    for (const Step& step : steps) {
        s.scene->update(step.time);
        EXPECT_NEAR(s.node->alpha(), step.alpha, 1e-9) << "t=" << step.time;
        EXPECT_EQ(blocks, step.blocks) << "t=" << step.time;
        EXPECT_EQ(s.node->hasActions(), step.running) << "t=" << step.time;
    }
}

TEST(SceneActions, GroupRunsItsPartsTogetherAndEndsWithTheLongest) {
    Stage s;
    s.node->run(Action::group({Action::moveBy(10, -4, 1), Action::scaleTo(2, 2)}));
    s.scene->update(1);
    s.scene->update(2);
    EXPECT_EQ(s.node->position(), (Point{10, -4}));
    // One second into its two, the scale is halfway from 1 to 2. The move has ended, but the group
    // still counts as running.
    EXPECT_DOUBLE_EQ(s.node->xScale(), 1.5);
    EXPECT_TRUE(s.node->hasActions());
    s.scene->update(3.5);
    EXPECT_EQ(s.node->position(), (Point{10, -4})) << "a finished move adds nothing more";
    EXPECT_DOUBLE_EQ(s.node->yScale(), 2);
    EXPECT_FALSE(s.node->hasActions());
}

TEST(SceneActions, TimingModesBendProgress) {
    struct Case {
        TimingMode mode;
        double fraction;
        double value;
    };
    // The expected values follow t² for easeIn, 1 - (1 - t)² for easeOut and 3t² - 2t³ for
    // easeInEaseOut. At 0.25 the last gives 0.1875 - 0.03125 = 0.15625. Alpha fades from 0 to 1,
    // so it equals the bent progress itself.
    const Case cases[] = {
        {TimingMode::linear, 0.25, 0.25},       {TimingMode::easeIn, 0.5, 0.25},
        {TimingMode::easeOut, 0.5, 0.75},       {TimingMode::easeOut, 0.25, 0.4375},
        {TimingMode::easeInEaseOut, 0.25, 0.15625}, {TimingMode::easeInEaseOut, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        Stage s;
        s.node->setAlpha(0);
        s.node->run(Action::fadeIn(2).withTiming(c.mode));
        s.scene->update(1);
        s.scene->update(1 + 2 * c.fraction);
        EXPECT_NEAR(s.node->alpha(), c.value, 1e-12) << int(c.mode) << " at " << c.fraction;
    }

    // On a sequence the timing bends the time its parts see: half the time of an ease-in
    // sequence is a quarter of its parts' time.
    Stage s;
    s.node->run(Action::sequence({Action::moveBy(10, 0, 1), Action::moveBy(10, 0, 1)}).withTiming(TimingMode::easeIn));
    s.scene->update(1);
    // One of two seconds has passed, bent to 0.5² = 0.25 of the sequence, which is 0.5 s of its
    // parts' time. That is half of the first move, so x is 5.
    s.scene->update(2);
    EXPECT_NEAR(s.node->position().x, 5, 1e-12);
    s.scene->update(3);
    EXPECT_DOUBLE_EQ(s.node->position().x, 20);
}

TEST(SceneActions, KeyedActionReplacesTheOldOneWhichStopsWhereItStood) {
    Stage s;
    s.node->run(Action::moveBy(10, 0, 10), "settle");
    s.node->run(Action::fadeOut(4));
    s.scene->update(1);
    s.scene->update(6);
    ASSERT_DOUBLE_EQ(s.node->position().x, 5);
    // The new action takes the key at once but starts only at 8, so it is complete at 9. The move
    // stays at the 5 it reached after half of its ten seconds.
    s.node->run(Action::scaleTo(3, 1), "settle");
    EXPECT_TRUE(s.node->hasAction("settle"));
    s.scene->update(8);
    s.scene->update(9);
    EXPECT_DOUBLE_EQ(s.node->position().x, 5) << "the replaced move does not go on";
    EXPECT_DOUBLE_EQ(s.node->xScale(), 3);
    EXPECT_DOUBLE_EQ(s.node->alpha(), 0) << "unkeyed actions are untouched";
    EXPECT_FALSE(s.node->hasAction("settle"));
}

TEST(SceneActions, RemovingByKeyAndRemovingAll) {
    Stage s;
    int fired = 0;
    s.node->run(Action::sequence({Action::wait(1), Action::run([&] { ++fired; })}), "lifetime");
    // Adding 10 rather than 1 lets the one total tell which of the two blocks ran.
    s.node->run(Action::sequence({Action::wait(1), Action::run([&] { fired += 10; })}), "other");
    s.node->removeAction("lifetime");
    EXPECT_FALSE(s.node->hasAction("lifetime"));
    EXPECT_TRUE(s.node->hasActions());
    s.scene->update(1);
    s.scene->update(3);
    EXPECT_EQ(fired, 10);

    s.node->run(Action::fadeOut(1), "a");
    s.node->run(Action::moveBy(1, 1, 1));
    // Neither action has seen an update yet, so removing them, keyed or not, leaves alpha at its
    // initial 1.
    s.node->removeAllActions();
    EXPECT_FALSE(s.node->hasActions());
    s.scene->update(5);
    EXPECT_DOUBLE_EQ(s.node->alpha(), 1);
}

TEST(SceneActions, RemoveFromParentTakesTheNodeOutOfTheScene) {
    Stage s;
    s.node->run(Action::sequence({Action::fadeOut(0.5), Action::removeFromParent()}));
    s.scene->update(1);
    s.scene->update(1.4);
    EXPECT_EQ(s.node->parent(), s.scene.get());
    // The fade's end and the removal fall in the same update. The stage's own pointer keeps the
    // node alive for the checks after the scene lets go of it.
    s.scene->update(1.5);
    EXPECT_EQ(s.node->parent(), nullptr);
    EXPECT_TRUE(s.scene->children().empty());
}

TEST(SceneActions, PausedSceneOrNodeHoldsActionsWhereTheyStand) {
    Stage s;
    s.node->run(Action::moveBy(10, 0, 10));
    s.scene->update(1);
    s.scene->update(3);
    s.scene->setPaused(true);
    // A paused update moves nothing but still takes in the new time. The step to 51 therefore adds
    // one second, not the 48 since the last update that ran the move.
    s.scene->update(50);
    EXPECT_DOUBLE_EQ(s.node->position().x, 2);
    s.scene->setPaused(false);
    s.scene->update(51);
    EXPECT_DOUBLE_EQ(s.node->position().x, 3) << "paused time does not count";

    s.node->setPaused(true);
    s.scene->update(60);
    EXPECT_DOUBLE_EQ(s.node->position().x, 3);
}

// A lifetime block that tears down its own node, as an effect's end does.
TEST(SceneActions, BlocksMayRemoveActionsAndNodesWhileTheSceneUpdates) {
    Stage s;
    auto sibling = Node::make("sibling");
    s.scene->insertChild(sibling, 0); // stepped before the subject
    sibling->run(Action::moveBy(5, 0, 2));
    // The block belongs to the node's own action, so it holds the node weakly and does not keep it
    // alive. Locking it inside the block keeps the node valid through both calls, even as the
    // scene drops its reference.
    std::weak_ptr<Node> weakNode = s.node;
    s.node->run(Action::sequence({Action::wait(1), Action::run([&] {
                                      if (auto node = weakNode.lock()) {
                                          node->removeAllActions();
                                          node->removeFromParent();
                                      }
                                      sibling->removeAllActions();
                                      sibling->run(Action::fadeOut(1), "late");
                                  })}));
    s.node->run(Action::fadeOut(5));
    s.node.reset(); // the scene holds the last reference
    s.scene->update(1);
    s.scene->update(2);
    EXPECT_TRUE(weakNode.expired());
    EXPECT_DOUBLE_EQ(sibling->position().x, 2.5) << "stopped mid-way";
    // Had the fade started at 2, when the block ran it, alpha would already be 0.5 here.
    s.scene->update(2.5);
    EXPECT_DOUBLE_EQ(sibling->alpha(), 1) << "an action run during an update starts at the next one";
    s.scene->update(3);
    EXPECT_DOUBLE_EQ(sibling->alpha(), 0.5);
}

// A scene's update passes by the subtrees where nothing runs: what runs deep in a subtree is
// found wherever the subtree is put, and only while it is in the scene.
TEST(SceneActions, ActionsBelowRunWhereverTheirSubtreeIsPut) {
    Stage s;
    auto branch = Node::make("branch");
    auto leaf = Node::make("leaf");
    leaf->run(Action::moveBy(10, 0, 10));
    branch->addChild(leaf);
    EXPECT_FALSE(s.scene->hasActionsInSubtree());
    s.node->addChild(branch);
    EXPECT_TRUE(s.scene->hasActionsInSubtree());
    s.scene->update(1);
    s.scene->update(2);
    EXPECT_DOUBLE_EQ(leaf->position().x, 1);

    branch->removeFromParent();
    EXPECT_FALSE(s.scene->hasActionsInSubtree());
    s.scene->update(3);
    EXPECT_DOUBLE_EQ(leaf->position().x, 1) << "out of the scene";
    s.node->addChild(branch);
    // Only the second from 3 to 4 is added. The time spent outside the scene is not made up when
    // the branch returns.
    s.scene->update(4);
    EXPECT_DOUBLE_EQ(leaf->position().x, 2);

    s.node->removeAllChildren();
    EXPECT_FALSE(s.scene->hasActionsInSubtree());
    s.scene->insertChild(branch, 0);
    s.scene->update(5);
    EXPECT_DOUBLE_EQ(leaf->position().x, 3);
    // Fifteen seconds pass with seven left to run, so the move stops at its full 10.
    s.scene->update(20);
    EXPECT_DOUBLE_EQ(leaf->position().x, 10);
    EXPECT_FALSE(s.scene->hasActionsInSubtree()) << "finished";

    // Running or removing an action deep in the tree changes the scene's answer at once, with no
    // update between.
    leaf->run(Action::fadeOut(1), "fade");
    EXPECT_TRUE(s.scene->hasActionsInSubtree());
    leaf->removeAction("fade");
    EXPECT_FALSE(s.scene->hasActionsInSubtree());
}

TEST(SceneActions, ZeroAndBadDurationsFinishAtOnce) {
    Stage s;
    // Negative, NaN and infinite durations each count as zero. The update that starts the sequence
    // also carries it through all three parts, leaving each at its end value.
    s.node->run(Action::sequence({Action::fadeOut(-1), Action::scaleTo(2, std::numeric_limits<double>::quiet_NaN()),
                                  Action::moveBy(3, 0, std::numeric_limits<double>::infinity())}));
    s.scene->update(1);
    EXPECT_DOUBLE_EQ(s.node->alpha(), 0);
    EXPECT_DOUBLE_EQ(s.node->xScale(), 2);
    EXPECT_DOUBLE_EQ(s.node->position().x, 3);
    EXPECT_FALSE(s.node->hasActions());
}

} // namespace action_test

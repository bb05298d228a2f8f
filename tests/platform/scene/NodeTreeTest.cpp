/*
 * Exercises the scene node tree without rendering it: parent and child links, refusal of links
 * that would not form a tree, frames, lookup of nodes at a point, typed user data and the
 * size-change hook. The tests build small trees and ask a node for an answer worked out through
 * its relatives. Positions and scales combine down the tree while z values add up, so several
 * expected numbers mix two or three levels.
 */
#include "platform/scene/CropNode.h"
#include "platform/scene/Scene.h"
#include "platform/scene/ShapeNode.h"
#include "platform/scene/SpriteNode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace node_tree_test {

using namespace orvane::platform::scene;

namespace {

std::vector<std::string> names(const std::vector<NodePtr>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n->name());
    return out;
}

// Puts the sprite's position at the centre of r, which makes its frame equal r as long as the
// anchor stays centred.
SpriteNodePtr sprite(const std::string& name, Rect r, double z = 0) {
    auto s = SpriteNode::make(Color::white(), r.size);
    s->setName(name);
    s->setPosition(r.center());
    s->setZPosition(z);
    return s;
}

} // namespace

TEST(SceneNodeTree, ChildrenAreInsertedFoundAndRemovedInOrder) {
    auto root = Node::make("root");
    auto a = Node::make("a"), b = Node::make("b"), c = Node::make("c"), d = Node::make("d");
    root->addChild(a);
    root->addChild(c);
    root->insertChild(b, 1);
    root->insertChild(d, 99); // past the end: appended
    EXPECT_EQ(names(root->children()), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(root->childNamed("c"), c);
    EXPECT_EQ(root->childNamed("x"), nullptr);
    EXPECT_EQ(root->indexOfChild(*c), 2u);
    b->removeFromParent();
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(root->indexOfChild(*b), std::nullopt);
    EXPECT_EQ(root->indexOfChild(*c), 1u);
    root->removeAllChildren();
    EXPECT_TRUE(root->children().empty());
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(SceneNodeTree, RefusesToBuildAnythingButATree) {
    auto scene = Scene::make({10, 10});
    auto parent = Node::make(), child = Node::make();
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_THROW(scene->addChild(child), std::invalid_argument) << "already has a parent";
    EXPECT_THROW(child->addChild(parent), std::invalid_argument) << "a cycle";
    EXPECT_THROW(child->addChild(child->shared_from_this()), std::invalid_argument);
    EXPECT_THROW(parent->addChild(Scene::make({1, 1})), std::invalid_argument);
    EXPECT_THROW(parent->addChild(nullptr), std::invalid_argument);

    // A mask belongs to its crop node without being a child, so the checks must follow that link
    // too when they look for a second owner or a cycle.
    auto crop = CropNode::make();
    auto mask = Node::make();
    crop->setMaskNode(mask);
    EXPECT_THROW(parent->addChild(mask), std::invalid_argument) << "a mask is not a child";
    EXPECT_THROW(CropNode::make()->setMaskNode(mask), std::invalid_argument) << "one crop node per mask";
    EXPECT_THROW(mask->addChild(crop), std::invalid_argument) << "the crop node inside its own mask";
    // The refused calls leave the earlier links alone: child still reaches the scene through
    // parent, while the crop node and its mask were never put in one.
    EXPECT_EQ(child->scene(), scene.get());
    EXPECT_EQ(mask->scene(), nullptr);
}

TEST(SceneNodeTree, FramesFollowAnchorScaleMirroringAndChildren) {
    auto s = SpriteNode::make(Color::white(), {20, 10});
    // The anchor is the middle of the bottom edge, so x starts at 100 − 0.5 × 20 = 90 and y at 50.
    // Scaling x by −2 makes the frame 40 wide around the same anchor, from 80 to 120.
    s->setAnchorPoint({0.5, 0});
    s->setPosition({100, 50});
    EXPECT_EQ(s->frame(), Rect(90, 50, 20, 10));
    s->setXScale(-2);
    EXPECT_EQ(s->frame(), Rect(80, 50, 40, 10)) << "mirrored, still a positive rectangle";

    auto group = Node::make();
    group->setPosition({10, 10});
    group->setScale(0.5);
    auto a = sprite("a", Rect(0, 0, 10, 10));
    auto hidden = sprite("hidden", Rect(500, 500, 10, 10));
    hidden->setHidden(true);
    auto nested = Node::make();
    nested->setPosition({20, 0});
    nested->addChild(sprite("b", Rect(0, 0, 4, 4)));
    group->addChild(a);
    group->addChild(hidden);
    group->addChild(nested);
    EXPECT_EQ(group->frame(), Rect(10, 10, 0, 0)) << "a plain node draws nothing itself";
    // In group coordinates a spans 0 to 10 both ways and b spans x 20 to 24, so the union is 24 ×
    // 10; halved and moved by (10, 10) it is 12 × 5. Counting the hidden sprite would stretch it
    // far beyond that.
    EXPECT_EQ(group->accumulatedFrame(), Rect(10, 10, 12, 5));
    EXPECT_EQ(nested->childNamed("b")->convertToScene({0, 0}), (Point{10 + 0.5 * 22, 10 + 0.5 * 2}));

    // A quadratic curve bulges past its end points but stays inside its control point.
    Path arch;
    arch.moveTo({0, 0});
    arch.quadTo({5, 10}, {10, 0});
    auto shape = ShapeNode::make(arch);
    shape->setLineWidth(2);
    // Halfway along, the curve reaches y = 2 × 0.5 × 0.5 × 10 = 5, and the line width of 2 adds 1
    // on each side.
    EXPECT_EQ(shape->frame(), Rect(-1, -1, 12, 7)) << "curve top at 5, grown by half the stroke";
}

TEST(SceneNodeTree, NodesAtAPointComeFrontmostFirst) {
    auto scene = Scene::make({100, 100});
    auto back = sprite("back", Rect(0, 0, 100, 100), 1);
    auto layer = Node::make("layer"); // draws nothing: never hit
    layer->setZPosition(5);
    // This is level with the two tie sprites, but the layer comes before them in the tree, so they
    // are drawn over it.
    layer->addChild(sprite("inLayer", Rect(-10, -10, 60, 60), -2)); // global z 3
    auto tieFirst = sprite("tieFirst", Rect(20, 20, 20, 20), 3);
    auto tieSecond = sprite("tieSecond", Rect(20, 20, 20, 20), 3);
    auto hidden = sprite("hidden", Rect(0, 0, 100, 100), 50);
    hidden->setHidden(true);
    auto elsewhere = sprite("elsewhere", Rect(60, 60, 10, 10), 99);
    for (const NodePtr& n : std::vector<NodePtr>{back, layer, tieFirst, tieSecond, hidden, elsewhere}) scene->addChild(n);

    EXPECT_EQ(names(scene->nodesAt({30, 30})),
              (std::vector<std::string>{"tieSecond", "tieFirst", "inLayer", "back"}))
        << "z first; on a tie the one drawn later is in front";
    EXPECT_EQ(names(scene->nodesAt({65, 65})), (std::vector<std::string>{"elsewhere", "back"}));
    EXPECT_TRUE(scene->nodesAt({150, 30}).empty());
}

TEST(SceneNodeTree, UserDataKeepsTypedValues) {
    auto tree = sprite("world-tree", Rect(0, 0, 1, 1));
    auto shadow = sprite("object-shadow", Rect(0, 0, 1, 1));
    // A literal is a char pointer, which C++ would also convert to bool; reading it back through
    // string() shows that it was kept as text.
    tree->userData().insert_or_assign("worldObjectID", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    tree->userData().insert_or_assign("focusVisibilityShadow", shadow);
    tree->userData().insert_or_assign("repeatSegment", 2);
    tree->userData().insert_or_assign("opacity", 0.11);
    tree->userData().insert_or_assign("preservesAspectRatio", true);
    ASSERT_NE(tree->userValue("worldObjectID"), nullptr);
    EXPECT_EQ(*tree->userValue("worldObjectID")->string(), "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    EXPECT_EQ(tree->userValue("focusVisibilityShadow")->node(), shadow);
    EXPECT_EQ(tree->userValue("worldObjectID")->node(), nullptr) << "a value of another kind is no node";
    EXPECT_EQ(tree->userValue("repeatSegment")->number(), 2.0);
    EXPECT_EQ(tree->userValue("opacity")->number(), 0.11);
    EXPECT_EQ(tree->userValue("preservesAspectRatio")->boolean(), true);
    EXPECT_EQ(tree->userValue("missing"), nullptr);
}

TEST(SceneNodeTree, SizeChangesReachTheScene) {
    // Records the old size handed to didChangeSize, so the test can see both how often and with
    // what it was called.
    struct WatchedScene : Scene {
        using Scene::Scene;
        std::vector<Size> changes;
        void didChangeSize(Size old) override { changes.push_back(old); }
    };
    auto scene = std::make_shared<WatchedScene>(Size{10, 10});
    // Setting the size it already has must not call the hook; only the step from 10 to 12 wide is
    // recorded, with the old size.
    scene->setSize({10, 10});
    scene->setSize({12, 10});
    EXPECT_EQ(scene->changes, (std::vector<Size>{{10, 10}}));
}

} // namespace node_tree_test

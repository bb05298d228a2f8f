#include "SceneTestSupport.h"

#include "platform/scene/CropNode.h"

#include <gtest/gtest.h>

using namespace orvane::platform::scene;
using namespace orvane::platform::scene::testing;

namespace {

// 16 × 16 small sprites of varying colours on a 64 × 64 scene.
struct Grid {
    std::shared_ptr<Scene> scene = makeScene(64, 64);
    NodePtr group = Node::make("group");
    std::vector<SpriteNodePtr> cells;
    Grid() {
        scene->addChild(group);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                auto cell = block({x / 15.0, y / 15.0, 0.5, 1}, Rect(x * 4, y * 4, 3, 3));
                cell->setZPosition((x * 7 + y * 3) % 5);
                group->addChild(cell);
                cells.push_back(cell);
            }
    }
};

Image fresh(const Scene& scene) {
    Image image(64, 64);
    Renderer renderer(Renderer::Options{8});
    renderer.render(scene, image.surface());
    return image;
}

} // namespace

TEST(SceneRenderCache, AnUnchangedSceneShowsTheLastFrameAgain) {
    Grid grid;
    Renderer renderer(Renderer::Options{8});
    Image first(64, 64), second(64, 64);
    renderer.render(*grid.scene, first.surface());
    EXPECT_FALSE(renderer.lastStats().frameReused);
    EXPECT_EQ(renderer.lastStats().items, 256);
    renderer.render(*grid.scene, second.surface());
    EXPECT_TRUE(renderer.lastStats().frameReused);
    EXPECT_EQ(renderer.lastStats().itemsPainted, 0);
    EXPECT_TRUE(second.samePixels(first));
}

TEST(SceneRenderCache, MovingOneSpriteRedrawsOnlyItsRun) {
    Grid grid;
    Renderer renderer(Renderer::Options{8});
    Image image(64, 64);
    renderer.render(*grid.scene, image.surface());
    int runs = renderer.lastStats().runsRendered;
    ASSERT_GT(runs, 4);

    grid.cells[37]->setPosition(grid.cells[37]->position() + Point{1, 1});
    renderer.render(*grid.scene, image.surface());
    EXPECT_EQ(renderer.lastStats().runsRendered, 1);
    EXPECT_EQ(renderer.lastStats().runsReused, runs - 1);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene)));

    // A change of an ancestor reaches every item below it.
    grid.group->setAlpha(0.5);
    renderer.render(*grid.scene, image.surface());
    EXPECT_EQ(renderer.lastStats().runsRendered, runs);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene)));
}

TEST(SceneRenderCache, AnimatingNodesAreDrawnLiveBetweenCachedRuns) {
    Grid grid;
    Renderer renderer(Renderer::Options{8});
    Image image(64, 64);
    grid.scene->update(0);
    grid.cells[100]->run(Action::moveBy(8, 0, 1));
    grid.scene->update(0); // starts the move
    renderer.render(*grid.scene, image.surface());
    grid.scene->update(0.5);
    renderer.render(*grid.scene, image.surface());
    EXPECT_EQ(renderer.lastStats().liveItems, 1);
    EXPECT_EQ(renderer.lastStats().runsRendered, 0) << "the runs around the moving sprite stay cached";
    EXPECT_EQ(renderer.lastStats().itemsPainted, 1);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene)));

    // A waiting action changes nothing and is cached like any other node.
    grid.scene->update(2);
    grid.cells[100]->run(Action::wait(10));
    grid.scene->update(2.1);
    renderer.render(*grid.scene, image.surface());
    EXPECT_EQ(renderer.lastStats().liveItems, 0);
}

TEST(SceneRenderCache, ChangesInsideACropNodeOrItsMaskRedrawIt) {
    auto scene = makeScene(8, 8);
    auto mask = block(Color::white(), Rect(0, 0, 4, 8));
    auto crop = CropNode::make(mask);
    auto content = block({1, 0, 0, 1}, Rect(0, 0, 8, 8));
    crop->addChild(content);
    scene->addChild(crop);
    Renderer renderer;
    Image image(8, 8);
    renderer.render(*scene, image.surface());
    content->setColor({0, 1, 0, 1});
    renderer.render(*scene, image.surface());
    EXPECT_EQ(image.at(1, 1), opaque(0, 1, 0));
    mask->setPosition({6, 4});
    renderer.render(*scene, image.surface());
    EXPECT_EQ(image.at(1, 1).a, 0);
    EXPECT_EQ(image.at(6, 1), opaque(0, 1, 0));
}

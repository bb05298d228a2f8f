/*
 * Drives a wallpaper view and its scene by hand to check when a render state is handed over, when
 * a changed selection causes a redraw, which node a click picks, and what remains once the view
 * disappears. The tests call the view's lifecycle methods themselves, on a fixture scene with a
 * manual run loop. Redraws are read from the scene's full render count, and picked ids collect in
 * a list that the fixture's handler fills. Order matters: most expected counts build on the calls
 * made earlier in the same test.
 */
#include "WallpaperTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/ViewDriver.h"
#include "wallpaper/ForestSceneRendererView.h"
#include "wallpaper/SpriteKitWallpaperView.h"

#include <gtest/gtest.h>

namespace scene_view_test {

using namespace orvane;
using namespace orvane::testing;
namespace ui = orvane::platform::ui;

namespace {

const UUID first = UUID::fromString("11111111-2222-4333-8444-555555555555");
const UUID second = UUID::fromString("66666666-7777-4888-8999-AAAAAAAAAAAA");

struct SceneView : ::testing::Test {
    platform::ManualRunLoop loop;
    std::shared_ptr<FixtureScene> scene = FixtureScene::make(loop);
    std::vector<UUID> clicked;
    // Captures the fixture and appends to its list, so a copy handed to a view or scene must not
    // be called after the test has ended.
    ForestWallpaperScene::SelectionHandler handler = [this](const UUID& id) { clicked.push_back(id); };

    SpriteKitWallpaperView view(WallpaperRenderState state, bool active = true) {
        SpriteKitWallpaperView v;
        v.renderState = std::move(state);
        v.isActive = active;
        return v;
    }
    // A node at (100, 100) with a world object's entry.
    void node(double z, std::optional<std::string> id) {
        auto n = platform::scene::SpriteNode::make(platform::scene::Color::white(), {20, 20});
        n->setPosition({100, 100});
        n->setZPosition(z);
        // The id is stored as plain text without being checked, which lets a test plant a
        // malformed one; without an id the node has no entry at all.
        if (id) n->userData().emplace("worldObjectID", *id);
        scene->addChild(n);
    }
};

} // namespace

TEST_F(SceneView, AnInactiveViewHandsOverOnlyItsLatestStateWhenActivated) {
    SpriteKitWallpaperView shown = view(stateWith({}), false);
    shown.didAppear(*scene);
    EXPECT_TRUE(scene->isPaused());
    // The states hold one, two and three trees, so they differ and the final comparison can tell
    // the latest from the two before it.
    for (int i = 1; i <= 3; ++i) {
        SpriteKitWallpaperView next = view(stateWith(std::vector<WorldObject>(i, tree(0.1 * i, 0.5))), false);
        next.didChange(*scene, shown);
        shown = next;
    }
    // After one appearance and three changes the scene still has no state: an inactive view holds
    // it back instead of handing it over and pausing.
    EXPECT_FALSE(scene->renderState());
    SpriteKitWallpaperView active = shown;
    active.isActive = true;
    active.didChange(*scene, shown);
    EXPECT_FALSE(scene->isPaused());
    EXPECT_EQ(scene->fullRenderCount(), 1);
    EXPECT_EQ(scene->renderState(), shown.renderState);
}

TEST_F(SceneView, OnlyAChangedSelectionRedrawsAndOnlyOnceThereIsAState) {
    scene->setSelection(first, handler);  // before any state: nothing to redraw
    EXPECT_EQ(scene->fullRenderCount(), 0);
    // The scene remembers the selection made before this state, so setting the same id again
    // leaves the count at 1.
    scene->update(stateWith({tree(0.2, 0.2)}));
    EXPECT_EQ(scene->fullRenderCount(), 1);
    scene->setSelection(first, handler);
    EXPECT_EQ(scene->fullRenderCount(), 1);
    scene->setSelection(second, handler);
    EXPECT_EQ(scene->fullRenderCount(), 2);
    scene->setSelection(std::nullopt, handler);
    EXPECT_EQ(scene->fullRenderCount(), 3);
    EXPECT_TRUE(scene->isUserInteractionEnabled());
    // The selection goes from none to none, so only the handler changes: interaction is switched
    // off and the count stays at 3.
    scene->setSelection(std::nullopt, nullptr);
    EXPECT_FALSE(scene->isUserInteractionEnabled());
    EXPECT_EQ(scene->fullRenderCount(), 3);
}

TEST_F(SceneView, TheHitTestPrefersTheHigherNodeThenTheSceneOrder) {
    scene->setSelection(std::nullopt, handler);
    node(31, first.string());
    node(32, second.string());
    scene->selectWorldObject({100, 100});
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], second);

    // Equal depths: the node the scene lists first (drawn last) wins.
    scene->removeAllChildren();
    // The ids are swapped against the case above, so a hit test that merely repeated its last
    // winner would fail here.
    node(31, second.string());
    node(31, first.string());
    scene->selectWorldObject({100, 100});
    EXPECT_EQ(clicked.back(), first);

    // A malformed entry on top, another kind of value, a node without one: the valid one below.
    scene->removeAllChildren();
    // The unusable nodes lie at 33, 34 and 35, above the valid one at 31, so the search has to
    // continue past three misses.
    node(31, second.string());
    node(33, "not-a-uuid");
    node(34, std::nullopt);
    auto numbered = platform::scene::SpriteNode::make(platform::scene::Color::white(), {20, 20});
    numbered->setPosition({100, 100});
    numbered->setZPosition(35);
    numbered->userData().emplace("worldObjectID", 42);
    scene->addChild(numbered);
    scene->selectWorldObject({100, 100});
    EXPECT_EQ(clicked.back(), second);
    EXPECT_EQ(clicked.size(), 3u);

    // Nothing of the forest under the point: no call, the selection stays.
    scene->selectWorldObject({500, 500});
    EXPECT_EQ(clicked.size(), 3u);
    // Without a handler nothing happens at all.
    scene->setSelection(std::nullopt, nullptr);
    scene->selectWorldObject({100, 100});
    EXPECT_EQ(clicked.size(), 3u);
}

TEST_F(SceneView, AReleasedSceneHoldsNothingAndItsHostStandsStill) {
    ImmediateTarget target;
    ForestSceneRendererView host(loop);
    host.moveToWindow(&target, 1);
    host.setScene(scene);
    SpriteKitWallpaperView desktop = view(stateWith({tree(0.2, 0.2)}));
    desktop.releasesSceneOnDisappear = true;
    desktop.selectedWorldObjectID = first;
    desktop.onSelectWorldObject = handler;
    desktop.didAppear(*scene);
    // Leaves a cadence deadline and a queued resize render pending, so the checks after the
    // disappearance have something to find cleared.
    scene->holdTransitionCadence(0.5);
    scene->setSize({1000, 700});
    ASSERT_TRUE(host.isTicking());

    desktop.didDisappear(*scene);
    EXPECT_TRUE(scene->children().empty());
    EXPECT_FALSE(scene->hasActions());
    EXPECT_FALSE(scene->renderState());
    EXPECT_FALSE(scene->landscape());
    EXPECT_FALSE(scene->selectedWorldObjectID());
    EXPECT_FALSE(scene->hasSelectionHandler());
    EXPECT_FALSE(scene->transitionCadenceDeadline());
    EXPECT_FALSE(scene->hasPendingResizeRender());
    EXPECT_EQ(host.scene(), nullptr);
    EXPECT_EQ(scene->renderHost(), nullptr);
    EXPECT_FALSE(host.isTicking());
    // Taken after the release, so a single frame rendered while the loop advances would show up as
    // a difference.
    int frames = host.renderedFrameCount();
    loop.advance(3);
    EXPECT_EQ(host.renderedFrameCount(), frames);
    EXPECT_EQ(scene->fullRenderCount(), 1);  // the queued resize found no state

    // Appearing again renders the state from scratch.
    desktop.didAppear(*scene);
    EXPECT_EQ(scene->fullRenderCount(), 2);
    EXPECT_EQ(scene->landscapeRenderCount(), 2);

    // A view that keeps its scene keeps everything.
    SpriteKitWallpaperView page = desktop;
    page.releasesSceneOnDisappear = false;
    page.didDisappear(*scene);
    EXPECT_TRUE(scene->renderState());
}

TEST_F(SceneView, InAViewTreeTheSceneTakesClicksOnlyWhileActiveWithAHandler) {
    // Builds a new view tree for each combination and tests its centre, (150, 100) in a tree of
    // 300 by 200.
    auto hits = [&](bool active, bool withHandler) {
        SpriteKitWallpaperView v = view(stateWith({}), active);
        if (withHandler) v.onSelectWorldObject = handler;
        ui::ViewDriver driver(ui::View(v), {300, 200}, ui::Environment{}.withRunLoop(loop));
        return driver.hitTest({150, 100}) ? true : false;
    };
    EXPECT_TRUE(hits(true, true));
    EXPECT_FALSE(hits(true, false));
    EXPECT_FALSE(hits(false, true));
}

} // namespace scene_view_test

// The whole wallpaper with its forest, written as PNG files to look at (not compared): an empty
// forest, forty trees with their decorations, a running and a paused session, the middle of a
// planting, Halloween and the placement map, all at 1920 × 1080 with the program's own art.

#include "ForestTestSupport.h"
#include "WallpaperSnapshot.h"

#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

namespace forest_snapshot_test {

using namespace orvane;
using namespace orvane::testing;

TEST(ForestSnapshots, TheForestAsTheDesktopShowsIt) {
    platform::ManualRunLoop loop{platform::Date(900000000)};
    std::vector<ForestSpawnPoint> slots = standardSlots(loop);
    ASSERT_GT(slots.size(), 60u);
    std::vector<WorldObject> forty = plantedTrees(slots, 40);
    WallpaperRenderState planted = stateWith(forty);
    planted.forestTreeCount = 40;

    struct Shot {
        const char* name;
        WallpaperRenderState state;
        double actionsAt = 0;  // seconds of the scene's clock its actions have run
    };
    WallpaperRenderState empty = stateWith({});
    WallpaperRenderState running = planted;
    running.isFocusActive = true;
    running.preview = previewIn(slots[slots.size() / 2 + 1], 0.4);
    WallpaperRenderState paused = running;
    paused.preview = previewIn(slots[slots.size() / 2 + 1], 0.7, true);
    WallpaperRenderState planting = planted;
    planting.completionEffect = plantingOf(forty[20], loop.clock().now());
    WallpaperRenderState halloween = running;
    halloween.wallpaperSettings.halloweenDecorationsEnabled = true;
    WallpaperRenderState placementMap = planted;
    placementMap.showsPlacementMap = true;

    const Shot shots[] = {
        {"forest-1920x1080-empty", empty},
        {"forest-1920x1080-40-trees", planted},
        {"forest-1920x1080-running", running, 1},
        {"forest-1920x1080-planting", planting, 0.45},
        {"forest-1920x1080-paused", paused},
        {"forest-1920x1080-halloween", halloween, 1},
        {"forest-1920x1080-placement-map", placementMap},
    };
    for (const Shot& shot : shots) {
        auto forest = ForestWallpaperScene::make({1920, 1080}, loop);
        forest->update(shot.state);
        runActions(*forest, 0);
        runActions(*forest, shot.actionsAt);
        EXPECT_EQ(shoot(*forest, shot.name), 1.0) << shot.name;
        EXPECT_EQ(spritesNamed(*forest, "world-tree").size(), shot.state.objects.size()) << shot.name;
    }
}

} // namespace forest_snapshot_test

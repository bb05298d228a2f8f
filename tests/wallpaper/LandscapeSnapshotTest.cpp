// The landscape drawn as the desktop shows it, written as PNG files to look at (not compared):
// the program's own art, the built-in theme and the standard grid, on two screen sizes, with and
// without a focus session, throttled and at Halloween. The pictures land beside the test program
// in snapshots/wallpaper/.

#include "WallpaperSnapshot.h"

#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

namespace landscape_snapshot_test {

using namespace orvane;
using namespace orvane::testing;

namespace {

struct Shot {
    const char* name;
    double width, height;
    bool focus, throttled, halloween;
};

} // namespace

TEST(LandscapeSnapshots, TheLandscapeAsTheDesktopShowsIt) {
    const Shot shots[] = {
        {"landscape-1440x900", 1440, 900, false, false, false},
        {"landscape-1440x900-focus", 1440, 900, true, false, false},
        {"landscape-1920x1080", 1920, 1080, false, false, false},
        {"landscape-1920x1080-focus", 1920, 1080, true, false, false},
        {"landscape-1920x1080-throttled", 1920, 1080, false, true, false},
        {"landscape-1920x1080-halloween", 1920, 1080, false, false, true},
    };
    for (const Shot& shot : shots) {
        platform::ManualRunLoop loop;
        auto forest = ForestWallpaperScene::make({shot.width, shot.height}, loop);
        WallpaperRenderState state = stateWith({});
        state.isFocusActive = shot.focus;
        state.isRenderingThrottled = shot.throttled;
        state.wallpaperSettings.halloweenDecorationsEnabled = shot.halloween;
        forest->update(state);
        // The sky covers the whole scene.
        EXPECT_EQ(shoot(*forest, shot.name), 1.0) << shot.name;
        EXPECT_EQ(forest->childNamed("focus-rim")->isHidden(), !shot.focus) << shot.name;
    }
}

} // namespace landscape_snapshot_test

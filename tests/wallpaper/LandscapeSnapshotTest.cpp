// The landscape drawn as the desktop shows it, written as PNG files to look at (not compared):
// the program's own art, the built-in theme and the standard grid, on two screen sizes, with and
// without a focus session, throttled and at Halloween. The pictures land beside the test program
// in snapshots/wallpaper/.

#include "WallpaperTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/Renderer.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>

using namespace orvane;
using namespace orvane::testing;

namespace {

std::filesystem::path snapshotFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "snapshots" / "wallpaper";
}

struct Shot {
    const char* name;
    double width, height;
    bool focus, throttled, halloween;
};

// Renders the scene and returns the share of its pixels that are opaque.
double shoot(ForestWallpaperScene& forest, const std::string& name) {
    auto size = forest.size();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width), static_cast<int>(size.height));
    scene::Renderer renderer;
    renderer.render(forest, surface);
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    long opaque = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24) == 255) ++opaque;
    std::filesystem::create_directories(snapshotFolder());
    // Written aside and moved in place, so a picture is never seen half written.
    auto file = snapshotFolder() / (name + ".png");
    auto partial = snapshotFolder() / (name + ".partial.png");
    cairo_surface_write_to_png(surface, partial.c_str());
    std::filesystem::rename(partial, file);
    cairo_surface_destroy(surface);
    return double(opaque) / (double(w) * h);
}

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

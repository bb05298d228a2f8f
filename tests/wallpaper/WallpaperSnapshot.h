#pragma once

// Pictures of the whole wallpaper for people to look at (never compared): a scene rendered as the
// desktop shows it and written as a PNG beside the test program, in snapshots/wallpaper/.

#include "WallpaperTestSupport.h"

#include "platform/scene/Renderer.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::testing {

inline std::filesystem::path snapshotFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "snapshots" / "wallpaper";
}

// Renders the scene, writes it as `name`.png and returns the share of its pixels that are opaque.
inline double shoot(ForestWallpaperScene& forest, const std::string& name) {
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

} // namespace orvane::testing

#pragma once

// Internal: included by .cpp files only.

#include "platform/ui/detail/SurfaceCache.h"

#include <cairo.h>

#include <filesystem>
#include <string>

namespace orvane::platform::ui::detail {

// Decoded PNG files, kept while they fit a memory budget (least recently used go first).
// Main thread only.
class ImageCache {
public:
    static ImageCache& shared();
    ImageCache();
    // A surface owned by the cache (valid until the next call), or null when the file cannot be
    // read as PNG.
    cairo_surface_t* surface(const std::filesystem::path& path);
    void clear() { surfaces_.clear(); }

private:
    SurfaceCache<std::string> surfaces_;
};

} // namespace orvane::platform::ui::detail

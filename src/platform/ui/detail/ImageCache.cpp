#include "platform/ui/detail/ImageCache.h"

namespace orvane::platform::ui::detail {

namespace {
constexpr std::size_t budget = 192u * 1024 * 1024;
}

ImageCache::ImageCache() : surfaces_(budget) {}

ImageCache& ImageCache::shared() {
    static ImageCache cache;
    return cache;
}

cairo_surface_t* ImageCache::surface(const std::filesystem::path& path) {
    std::string key = path.string();
    cairo_surface_t* s = nullptr;
    if (surfaces_.find(key, s)) return s;
    s = cairo_image_surface_create_from_png(key.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        // Remember the failure too, so a missing file is not read again on every frame.
        s = nullptr;
    }
    surfaces_.keep(std::move(key), s);
    return s;
}

} // namespace orvane::platform::ui::detail

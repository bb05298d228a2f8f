#include "platform/ui/detail/ImageCache.h"

namespace orvane::platform::ui::detail {

namespace {
constexpr std::size_t budget = 192u * 1024 * 1024;
}

ImageCache& ImageCache::shared() {
    static ImageCache cache;
    return cache;
}

cairo_surface_t* ImageCache::surface(const std::filesystem::path& path) {
    std::string key = path.string();
    if (auto it = entries_.find(key); it != entries_.end()) {
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second.surface;
    }
    cairo_surface_t* s = cairo_image_surface_create_from_png(key.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        // Remember the failure too, so a missing file is not read again on every frame.
        s = nullptr;
    }
    std::size_t bytes = s ? static_cast<std::size_t>(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s) : 0;
    while (!ages_.empty() && bytes_ + bytes > budget) {
        auto oldest = entries_.find(ages_.back());
        if (oldest->second.surface) cairo_surface_destroy(oldest->second.surface);
        bytes_ -= oldest->second.bytes;
        entries_.erase(oldest);
        ages_.pop_back();
    }
    ages_.push_front(key);
    entries_.emplace(key, Entry{s, bytes, ages_.begin()});
    bytes_ += bytes;
    return s;
}

void ImageCache::clear() {
    for (auto& [key, e] : entries_)
        if (e.surface) cairo_surface_destroy(e.surface);
    entries_.clear();
    ages_.clear();
    bytes_ = 0;
}

} // namespace orvane::platform::ui::detail

#pragma once

// Internal: included by .cpp files only.

#include <cairo.h>

#include <cstddef>
#include <filesystem>
#include <list>
#include <string>
#include <unordered_map>

namespace orvane::platform::ui::detail {

// Decoded PNG files, kept while they fit a memory budget (least recently used go first).
// Main thread only.
class ImageCache {
public:
    static ImageCache& shared();
    ImageCache() = default;
    ~ImageCache() { clear(); }
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;
    // A surface owned by the cache (valid until the next call), or null when the file cannot be
    // read as PNG.
    cairo_surface_t* surface(const std::filesystem::path& path);
    void clear();

private:
    struct Entry {
        cairo_surface_t* surface;
        std::size_t bytes;
        std::list<std::string>::iterator age;
    };
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> ages_;
    std::size_t bytes_ = 0;
};

} // namespace orvane::platform::ui::detail

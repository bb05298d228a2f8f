#pragma once

// Internal: included by .cpp files only.

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>

namespace orvane::platform::ui::detail {

// Image surfaces kept by a key while their pixels fit a budget of bytes; the least recently used
// go first. A null surface may be kept too (a failure remembered). Main thread only.
template <class Key, class Hash = std::hash<Key>>
class SurfaceCache {
public:
    explicit SurfaceCache(std::size_t budget) : budget_(budget) {}
    ~SurfaceCache() { clear(); }
    SurfaceCache(const SurfaceCache&) = delete;
    SurfaceCache& operator=(const SurfaceCache&) = delete;

    // The surface kept for `key`, now the most recently used; false when none is kept.
    bool find(const Key& key, cairo_surface_t*& surface) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return false;
        ages_.splice(ages_.begin(), ages_, it->second.age);
        surface = it->second.surface;
        return true;
    }
    // Keeps `surface` (owned from now on) for a key not kept yet, letting the oldest go first
    // until it fits.
    void keep(Key key, cairo_surface_t* surface) {
        std::size_t bytes =
            surface ? static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface) : 0;
        while (!ages_.empty() && bytes_ + bytes > budget_) {
            auto oldest = entries_.find(ages_.back());
            if (oldest->second.surface) cairo_surface_destroy(oldest->second.surface);
            bytes_ -= oldest->second.bytes;
            entries_.erase(oldest);
            ages_.pop_back();
        }
        ages_.push_front(key);
        entries_.emplace(std::move(key), Entry{surface, bytes, ages_.begin()});
        bytes_ += bytes;
    }
    void clear() {
        for (auto& [key, entry] : entries_)
            if (entry.surface) cairo_surface_destroy(entry.surface);
        entries_.clear();
        ages_.clear();
        bytes_ = 0;
    }

private:
    struct Entry {
        cairo_surface_t* surface;
        std::size_t bytes;
        typename std::list<Key>::iterator age;
    };
    std::size_t budget_;
    std::unordered_map<Key, Entry, Hash> entries_;
    std::list<Key> ages_;
    std::size_t bytes_ = 0;
};

} // namespace orvane::platform::ui::detail

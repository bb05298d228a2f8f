#pragma once

// Internal: included by .cpp files only.

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>

namespace orvane::platform::ui::detail {

// Image surfaces kept by a key while their pixels fit a budget of bytes; the least recently used
// go first. A null surface may be kept too (a failure remembered). Each key is kept once: keeping
// it again replaces what it held. Main thread only.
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
    // Keeps `surface` (owned from now on) for `key`, in place of what the key held, letting the
    // oldest go first until it fits. False, leaving `surface` to the caller, for a key that is not
    // equal to itself (one holding a NaN): it could never be found, nor let go, again.
    bool keep(Key key, cairo_surface_t* surface) {
        if (!(key == key)) return false;
        if (auto kept = entries_.find(key); kept != entries_.end()) {
            if (kept->second.surface == surface) kept->second.surface = nullptr;
            remove(kept);
        }
        std::size_t bytes =
            surface ? static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface) : 0;
        while (!ages_.empty() && bytes_ + bytes > budget_) remove(entries_.find(ages_.back()));
        ages_.push_front(key);
        entries_.emplace(std::move(key), Entry{surface, bytes, ages_.begin()});
        bytes_ += bytes;
        return true;
    }
    void clear() {
        for (auto& [key, entry] : entries_)
            if (entry.surface) cairo_surface_destroy(entry.surface);
        entries_.clear();
        ages_.clear();
        bytes_ = 0;
    }
    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    struct Entry {
        cairo_surface_t* surface;
        std::size_t bytes;
        typename std::list<Key>::iterator age;
    };
    using Entries = std::unordered_map<Key, Entry, Hash>;

    void remove(typename Entries::iterator it) {
        if (it->second.surface) cairo_surface_destroy(it->second.surface);
        bytes_ -= it->second.bytes;
        ages_.erase(it->second.age);
        entries_.erase(it);
    }

    std::size_t budget_;
    Entries entries_;
    std::list<Key> ages_;
    std::size_t bytes_ = 0;
};

} // namespace orvane::platform::ui::detail

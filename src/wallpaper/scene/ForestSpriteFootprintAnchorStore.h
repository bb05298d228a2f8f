#pragma once

// Where each piece of art touches the ground, measured once per asset path (a full pixel scan)
// and kept across cache purges. Bounded: storing a new path while 256 are held drops them all
// first, so the store never grows with the art a long session has seen.

#include "platform/scene/Point.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvane {

class ForestSpriteFootprintAnchorStore {
public:
    static constexpr std::size_t countLimit = 256;

    static ForestSpriteFootprintAnchorStore& shared();

    // The anchor of an asset path (x and y as fractions of the sprite), taking the store's lock.
    std::optional<platform::scene::Point> anchor(const std::string& key) const;
    // Stores an anchor; the caller holds `lock()` (a measurement and its store go together).
    void store(platform::scene::Point anchor, const std::string& key, const std::lock_guard<std::mutex>& held);
    std::mutex& lock() const { return lock_; }
    std::size_t count() const;

private:
    mutable std::mutex lock_;
    std::unordered_map<std::string, platform::scene::Point> anchors_;
};

} // namespace orvane

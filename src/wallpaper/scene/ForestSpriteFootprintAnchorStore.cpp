/*
 * Keeps anchors by key in one shared map behind a mutex; reading and counting lock it themselves,
 * while storing relies on the guard its caller already holds.
 */
#include "wallpaper/scene/ForestSpriteFootprintAnchorStore.h"

namespace orvane {

ForestSpriteFootprintAnchorStore& ForestSpriteFootprintAnchorStore::shared() {
    static ForestSpriteFootprintAnchorStore store;
    return store;
}

std::optional<platform::scene::Point> ForestSpriteFootprintAnchorStore::anchor(const std::string& key) const {
    std::lock_guard<std::mutex> held(lock_);
    auto found = anchors_.find(key);
    if (found == anchors_.end()) return std::nullopt;
    return found->second;
}

// The mutex is not recursive, so locking it again here, under the caller's guard, could hang.
void ForestSpriteFootprintAnchorStore::store(platform::scene::Point anchor, const std::string& key,
                                             const std::lock_guard<std::mutex>&) {
    // Replacing a known key adds no entry and so never empties the map.
    if (!anchors_.count(key) && anchors_.size() >= countLimit) anchors_.clear();
    anchors_[key] = anchor;
}

std::size_t ForestSpriteFootprintAnchorStore::count() const {
    std::lock_guard<std::mutex> held(lock_);
    return anchors_.size();
}

} // namespace orvane

/*
 * Holds the process-wide texture caches of the forest scenes, each built on first use, and the
 * ways to empty them. The caches own their textures, while the weak table only finds those that
 * something else keeps alive.
 */
#include "wallpaper/scene/ForestSceneCaches.h"

#include "wallpaper/scene/ForestWallpaperScene.h"

#include <cmath>
#include <limits>

namespace orvane {

using platform::scene::TexturePtr;

TexturePtr ForestWeakTextureTable::texture(const std::string& key) const {
    std::lock_guard<std::mutex> held(lock_);
    auto found = textures_.find(key);
    // An entry whose texture is gone gives null, just like a missing key.
    return found == textures_.end() ? nullptr : found->second.lock();
}

void ForestWeakTextureTable::insert(const std::string& key, const TexturePtr& texture) {
    std::lock_guard<std::mutex> held(lock_);
    textures_[key] = texture;
    // Entries of textures nobody shows any more would pile up: sweep them now and then.
    if (textures_.size() >= pruneAt_) {
        std::erase_if(textures_, [](const auto& entry) { return entry.second.expired(); });
        // The next sweep waits until the table has doubled: with 100 entries left it comes at 200,
        // with 10 left at 64. This keeps inserts from sweeping a large table each time.
        pruneAt_ = std::max<std::size_t>(64, 2 * textures_.size());
    }
}

TextureCache& ForestSceneCaches::assets() {
    static TextureCache cache("ORVANE SpriteKit assets", 201'326'592);
    return cache;
}

TextureCache& ForestSceneCaches::gradients() {
    static TextureCache cache("ORVANE gradients", 1'048'576);
    return cache;
}

TextureCache& ForestSceneCaches::vignettes() {
    static TextureCache cache("ORVANE vignettes", 1'048'576);
    return cache;
}

TextureCache& ForestSceneCaches::contactMasks() {
    static TextureCache cache("ORVANE forest contact masks", 8'388'608);
    return cache;
}

TextureCache& ForestSceneCaches::sunRays() {
    static TextureCache cache("ORVANE sun rays", 16'777'216);
    return cache;
}

ForestWeakTextureTable& ForestSceneCaches::weakTextures() {
    static ForestWeakTextureTable table;
    return table;
}

std::uint64_t decodedImageCost(double width, double height) {
    // Written as negations so that NaN also ends up here and costs 0.
    if (!(width >= 1) || !(height >= 1)) return 0;
    double bytes = 4 * width * height;
    // Beyond what an unsigned 64-bit count holds (only for nonsense sizes): the largest cost.
    if (!(bytes < 18446744073709551616.0)) return std::numeric_limits<std::uint64_t>::max();
    // The cast is defined only below 2^64, which the check above ensures. An image of 1920 by 1080
    // costs 4 * 1920 * 1080 = 8294400.
    return static_cast<std::uint64_t>(bytes);
}

// Textures still in use elsewhere outlive the purge through their other owners, and the weak
// table, which is not cleared, can still find them.
void ForestWallpaperScene::purgeAll() {
    ForestSceneCaches::assets().removeAllObjects();
    ForestSceneCaches::gradients().removeAllObjects();
    ForestSceneCaches::vignettes().removeAllObjects();
    ForestSceneCaches::contactMasks().removeAllObjects();
    ForestSceneCaches::sunRays().removeAllObjects();
}

void ForestWallpaperScene::releaseUnshownTextures() {
    // A count of 1 means that the cache's own pointer is the last one, so textures with another
    // owner are kept.
    auto unshown = [](const std::string&, const TexturePtr& texture) { return texture.use_count() == 1; };
    for (TextureCache* cache : {&ForestSceneCaches::assets(), &ForestSceneCaches::gradients(), &ForestSceneCaches::vignettes(),
                                &ForestSceneCaches::contactMasks(), &ForestSceneCaches::sunRays()})
        cache->removeObjectsIf(unshown);
}

} // namespace orvane

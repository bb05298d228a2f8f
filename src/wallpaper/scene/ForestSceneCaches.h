#pragma once

// The caches every forest scene alive draws from (one per display, plus previews in other
// windows): decoded art and the procedurally drawn gradients, vignettes, contact masks and sun
// rays. Each is made on first use and lives for the process; the render-cache coordinator empties
// them on memory pressure and when the wallpaper goes away. Main thread only, except the weak
// texture table, which guards itself.

#include "platform/foundation/ObjectCache.h"
#include "platform/scene/Texture.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvane {

using TextureCache = platform::ObjectCache<platform::scene::TexturePtr>;

// Textures by key, held weakly: a texture that a cache let go but some node still shows is found
// here again instead of being decoded a second time. Every lookup and insertion takes the
// table's own lock.
class ForestWeakTextureTable {
public:
    platform::scene::TexturePtr texture(const std::string& key) const;
    void insert(const std::string& key, const platform::scene::TexturePtr& texture);

private:
    mutable std::mutex lock_;
    std::unordered_map<std::string, std::weak_ptr<const platform::scene::Texture>> textures_;
    std::size_t pruneAt_ = 64;
};

struct ForestSceneCaches {
    // Image resources decoded into textures; keys are the asset path, "#" and the filtering mode.
    static TextureCache& assets();
    static TextureCache& gradients();
    static TextureCache& vignettes();
    static TextureCache& contactMasks();
    static TextureCache& sunRays();
    // Survives purges: every asset texture put into `assets()` is entered here too.
    static ForestWeakTextureTable& weakTextures();
};

// What a decoded image costs in a cache: 4 bytes per pixel (0 when a side is below one pixel,
// the largest count when the product does not fit).
std::uint64_t decodedImageCost(double pixelWidth, double pixelHeight);

} // namespace orvane

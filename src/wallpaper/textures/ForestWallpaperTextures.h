#pragma once

// The scene's texture factory: art decoded from the resources into textures, cached by key in
// the scene's named caches, with the footprint anchor that stands a sprite on the ground.

#include "platform/scene/Point.h"
#include "platform/scene/Texture.h"

#include <optional>
#include <string>

namespace orvane {

struct ForestWallpaperTextures {
    // The texture of an asset path with a filtering mode, decoded once while it stays cached (or
    // while some node still shows it). With `recordsFootprintAnchor`, the art's anchor is
    // measured on the way when none is stored yet. None when the image cannot be read.
    static platform::scene::TexturePtr assetTexture(const std::string& path, platform::scene::FilteringMode filtering,
                                                    bool recordsFootprintAnchor = false);
    // The texture under a key from the assets cache, else from the weak texture table (put back
    // into the cache then); none.
    static platform::scene::TexturePtr cachedAssetTexture(const std::string& key);
    // The point where the art meets the ground: x 0.5, y the share of the height below the lowest
    // row holding any opaque pixel. None for an image without one.
    static std::optional<platform::scene::Point> footprintAnchor(const platform::scene::Texture& image);
    // The stored anchor of an asset path, else measured from its image and stored.
    static std::optional<platform::scene::Point> footprintAnchor(const std::string& path);

    // The cache key of an asset texture.
    static std::string assetTextureKey(const std::string& path, platform::scene::FilteringMode filtering);
};

} // namespace orvane

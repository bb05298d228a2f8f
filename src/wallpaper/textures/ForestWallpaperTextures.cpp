#include "wallpaper/textures/ForestWallpaperTextures.h"

#include "wallpaper/AssetImageSource.h"
#include "wallpaper/scene/ForestSceneCaches.h"
#include "wallpaper/scene/ForestSpriteFootprintAnchorStore.h"

#include <algorithm>

namespace orvane {

using platform::scene::FilteringMode;
using platform::scene::Point;
using platform::scene::Texture;
using platform::scene::TexturePtr;

namespace {

void cacheAssetTexture(const std::string& key, const TexturePtr& texture) {
    ForestSceneCaches::assets().setObject(key, texture, decodedImageCost(texture->size().width, texture->size().height));
    ForestSceneCaches::weakTextures().insert(key, texture);
}

// Measures and stores the anchor of freshly decoded art, under the store's lock. Art without an
// opaque pixel stores nothing, so the next request measures again.
std::optional<Point> recordAnchor(const std::string& path, const Texture& image) {
    auto anchor = ForestWallpaperTextures::footprintAnchor(image);
    if (!anchor) return std::nullopt;
    auto& store = ForestSpriteFootprintAnchorStore::shared();
    std::lock_guard<std::mutex> held(store.lock());
    store.store(*anchor, path, held);
    return anchor;
}

} // namespace

std::string ForestWallpaperTextures::assetTextureKey(const std::string& path, FilteringMode filtering) {
    return path + (filtering == FilteringMode::linear ? "#linear" : "#nearest");
}

TexturePtr ForestWallpaperTextures::assetTexture(const std::string& path, FilteringMode filtering,
                                                 bool recordsFootprintAnchor) {
    std::string key = assetTextureKey(path, filtering);
    // The anchor is measured from the image, so missing one means reading it even when the
    // texture itself is cached.
    bool measuresAnchor = recordsFootprintAnchor && !ForestSpriteFootprintAnchorStore::shared().anchor(path);
    if (!measuresAnchor)
        if (auto cached = cachedAssetTexture(key)) return cached;
    auto source = assetImageSource(path);
    if (!source) return nullptr;
    std::shared_ptr<Texture> image = source->image(filtering);
    if (!image) return nullptr;
    if (measuresAnchor) recordAnchor(path, *image);
    if (auto cached = cachedAssetTexture(key)) return cached;
    TexturePtr texture = image;
    cacheAssetTexture(key, texture);
    return texture;
}

TexturePtr ForestWallpaperTextures::cachedAssetTexture(const std::string& key) {
    if (auto cached = ForestSceneCaches::assets().object(key)) return cached;
    TexturePtr held = ForestSceneCaches::weakTextures().texture(key);
    if (held)
        ForestSceneCaches::assets().setObject(key, held, decodedImageCost(held->size().width, held->size().height));
    return held;
}

std::optional<Point> ForestWallpaperTextures::footprintAnchor(const Texture& image) {
    int width = image.pixelWidth(), height = image.pixelHeight();
    if (width < 1 || height < 1) return std::nullopt;
    std::vector<std::uint8_t> rgba = image.rgbaPixels();
    for (int row = height - 1; row >= 0; --row) {
        const std::uint8_t* line = rgba.data() + std::size_t(row) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            if (line[4 * x + 3] != 0) {
                double below = double(height - 1 - row) / height;
                return Point{0.5, std::clamp(below, 0.0, 1.0)};
            }
        }
    }
    return std::nullopt;
}

std::optional<Point> ForestWallpaperTextures::footprintAnchor(const std::string& path) {
    if (auto stored = ForestSpriteFootprintAnchorStore::shared().anchor(path)) return stored;
    auto source = assetImageSource(path);
    if (!source) return std::nullopt;
    auto image = source->image();
    if (!image) return std::nullopt;
    return recordAnchor(path, *image);
}

} // namespace orvane

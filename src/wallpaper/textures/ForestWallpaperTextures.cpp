/*
 * Turns asset pictures into textures and remembers for each path where the art touches the ground.
 * A request looks in the assets cache, then in the weak table, and only then decodes the picture;
 * a new texture is entered in both. Footprint anchors sit in a shared store keyed by path alone
 * and are measured from decoded pixels, so a missing anchor forces a decode. Terrain pictures are
 * cut to a diamond by a mask first and cached under a key of their own.
 */
#include "wallpaper/textures/ForestWallpaperTextures.h"

#include "wallpaper/AssetImageSource.h"
#include "wallpaper/scene/ForestSceneCaches.h"
#include "wallpaper/scene/ForestSpriteFootprintAnchorStore.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane {

using platform::scene::FilteringMode;
using platform::scene::Point;
using platform::scene::Texture;
using platform::scene::TexturePtr;

namespace {

// Enters the texture in both places: the assets cache holds it at its decoded cost, and the weak
// table lets cachedAssetTexture find it again after the cache has dropped it, as long as something
// else holds it.
void cacheAssetTexture(const std::string& key, const TexturePtr& texture) {
    ForestSceneCaches::assets().setObject(key, texture, decodedImageCost(texture->size().width, texture->size().height));
    ForestSceneCaches::weakTextures().insert(key, texture);
}

// Measures and stores the anchor of freshly decoded art, under the store's lock. Art without an
// opaque pixel stores nothing, so the next request measures again.
std::optional<Point> recordAnchor(const std::string& path, const Texture& image) {
    // The pixel scan runs before the lock is taken, so the lock covers only the store itself.
    auto anchor = ForestWallpaperTextures::footprintAnchor(image);
    if (!anchor) return std::nullopt;
    auto& store = ForestSpriteFootprintAnchorStore::shared();
    std::lock_guard<std::mutex> held(store.lock());
    store.store(*anchor, path, held);
    return anchor;
}

} // namespace

// The filtering is part of the key because one path can be loaded both ways, as two separate
// textures.
std::string ForestWallpaperTextures::assetTextureKey(const std::string& path, FilteringMode filtering) {
    return path + (filtering == FilteringMode::linear ? "#linear" : "#nearest");
}

TexturePtr ForestWallpaperTextures::assetTexture(const std::string& path, FilteringMode filtering,
                                                 bool recordsFootprintAnchor) {
    std::string key = assetTextureKey(path, filtering);
    // The anchor is measured from the image, so missing one means reading it even when the
    // texture itself is cached.
    bool measuresAnchor = recordsFootprintAnchor && !ForestSpriteFootprintAnchorStore::shared().anchor(path);
    // When an anchor has to be measured, this lookup is skipped and the picture is decoded even if
    // its texture is cached.
    if (!measuresAnchor)
        if (auto cached = cachedAssetTexture(key)) return cached;
    auto source = assetImageSource(path);
    if (!source) return nullptr;
    std::shared_ptr<Texture> image = source->image(filtering);
    if (!image) return nullptr;
    if (measuresAnchor) recordAnchor(path, *image);
    // Looks again because the first lookup may have been skipped. An already cached texture wins
    // over the fresh decode, so users of one key keep sharing one texture.
    if (auto cached = cachedAssetTexture(key)) return cached;
    TexturePtr texture = image;
    cacheAssetTexture(key, texture);
    return texture;
}

TexturePtr ForestWallpaperTextures::cachedAssetTexture(const std::string& key) {
    if (auto cached = ForestSceneCaches::assets().object(key)) return cached;
    TexturePtr held = ForestSceneCaches::weakTextures().texture(key);
    // Found only in the weak table: putting it back lets the next request succeed at the first
    // lookup.
    if (held)
        ForestSceneCaches::assets().setObject(key, held, decodedImageCost(held->size().width, held->size().height));
    return held;
}

std::optional<Point> ForestWallpaperTextures::footprintAnchor(const Texture& image) {
    int width = image.pixelWidth(), height = image.pixelHeight();
    if (width < 1 || height < 1) return std::nullopt;
    std::vector<std::uint8_t> rgba = image.rgbaPixels();
    // Scans upwards from the bottom row and stops at the first pixel whose alpha is not 0, however
    // faint. In a picture 100 rows high whose lowest such row is 89, the share below is (100 − 1 −
    // 89) / 100 = 0.1.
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

// Decodes only when nothing is stored yet, and leaves the texture caches untouched.
std::optional<Point> ForestWallpaperTextures::footprintAnchor(const std::string& path) {
    if (auto stored = ForestSpriteFootprintAnchorStore::shared().anchor(path)) return stored;
    auto source = assetImageSource(path);
    if (!source) return std::nullopt;
    auto image = source->image();
    if (!image) return std::nullopt;
    return recordAnchor(path, *image);
}

// MARK: terrain surfaces

TexturePtr ForestWallpaperTextures::terrainSurfaceTexture(const std::string& path) {
    // The suffix keeps the cut version apart from the full picture of the same path.
    std::string key = path + "#terrain-surface-linear";
    if (auto cached = cachedAssetTexture(key)) return cached;
    auto source = assetImageSource(path);
    if (!source) return nullptr;
    std::shared_ptr<Texture> image = source->image();
    if (!image) return nullptr;
    // A picture 512 wide and 512 high keeps its top 256 rows; one only 200 high keeps its 200.
    int width = image->pixelWidth();
    // Terrain art paints its top face in the upper half of the picture; the rest is its side.
    int height = std::min(image->pixelHeight(), static_cast<int>(std::round(width * 0.5)));
    auto mask = isometricDiamondMask(width, height);
    if (!mask) return nullptr;
    TexturePtr texture = Texture::fromDrawing(width, height, [&](cairo_t* cr) {
        cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        // A surface in an error state has no pixel data to write to, so the fill is skipped.
        if (cairo_surface_status(alpha) == CAIRO_STATUS_SUCCESS) {
            unsigned char* data = cairo_image_surface_get_data(alpha);
            // Cairo may pad rows, so each row starts at a multiple of the stride rather than of
            // the width. The values are inverted on the way: the mask marks cut pixels with 255,
            // while cairo shows the source where alpha is high.
            int stride = cairo_image_surface_get_stride(alpha);
            for (int row = 0; row < height; ++row)
                for (int x = 0; x < width; ++x)
                    data[row * stride + x] = mask->samples[std::size_t(row) * std::size_t(width) + std::size_t(x)] == 0 ? 255 : 0;
            // Tells cairo that the pixels were changed directly, behind its back.
            cairo_surface_mark_dirty(alpha);
        }
        // Drawn at the origin, the picture is cut to its top rows by the surface itself.
        cairo_set_source_surface(cr, image->cairoSurface(), 0, 0);
        cairo_mask_surface(cr, alpha, 0, 0);
        cairo_surface_destroy(alpha);
    });
    if (!texture) return nullptr;
    cacheAssetTexture(key, texture);
    return texture;
}

std::optional<ForestImageMask> ForestWallpaperTextures::isometricDiamondMask(int width, int height) {
    if (width < 1 || height < 1) return std::nullopt;
    ForestImageMask mask{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height), 255)};
    for (int row = 0; row < height; ++row) {
        // Grows from both the top and bottom rows towards the middle. For 8 × 4 the half-widths
        // are 2, 4, 4, 2; measured from pixel centres, the first row shows x 2 to 5 and the second
        // all eight pixels.
        double halfWidth = double(width) * std::min(height - row, row + 1) / height;
        std::uint8_t* samples = mask.samples.data() + std::size_t(row) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            if (std::abs(x + 0.5 - width / 2.0) <= halfWidth) samples[x] = 0;
    }
    return mask;
}

} // namespace orvane

#include "platform/scene/Baker.h"

#include "platform/scene/DrawList.h"
#include "platform/scene/SpriteNode.h"
#include "platform/scene/TextureImpl.h"

#include <cairo.h>

#include <cmath>
#include <map>

namespace orvane::platform::scene {

std::shared_ptr<Texture> bake(const Node& node, const Rect& rect, double scale) { return bake(std::vector{&node}, rect, scale); }

std::shared_ptr<Texture> bake(const std::vector<const Node*>& nodes, const Rect& rect, double scale) {
    if (!(rect.width() >= 1) || !(rect.height() >= 1) || !std::isfinite(rect.minX()) || !std::isfinite(rect.minY()))
        return nullptr;
    double w = scale * rect.width(), h = scale * rect.height();
    if (!(scale > 0) || !(w <= Texture::maxSide) || !(h <= Texture::maxSide)) return nullptr;
    long width = std::lround(w), height = std::lround(h);
    if (width < 1 || height < 1) return nullptr;

    // The rectangle's lower-left corner lands on the image's bottom-left pixel.
    double sx = double(width) / rect.width(), sy = double(height) / rect.height();
    AffineTransform dfs{sx, 0, 0, -sy, -sx * rect.minX(), double(height) + sy * rect.minY()};
    std::vector<DrawItem> items;
    DrawItem root;
    for (const Node* node : nodes) flattenNode(*node, root, items);
    sortDrawList(items);
    computeBounds(items, dfs, PixelBox{0, 0, int(width), int(height)});
    // The images the items' sprites draw from, with the tinted copies each keeps before the drawing.
    std::map<TextureStorage*, std::vector<std::uint64_t>> tints;
    forEachSprite(items, [&](const SpriteNode& sprite) {
        if (const auto& texture = sprite.texture()) {
            TextureStorage* storage = texture->impl().storage.get();
            if (!tints.contains(storage)) tints.emplace(storage, storage->tintKeys());
        }
    });
    auto texture = Texture::fromDrawing(int(width), int(height), [&](cairo_t* cr) {
        for (const DrawItem& item : items)
            if (!item.bounds.isEmpty()) paintItem(cr, item, dfs);
    });
    // A baked subtree is usually shown by its texture from now on: tinted copies made only for
    // this drawing (often as large as the image itself) would be kept for frames that never ask.
    for (auto& [storage, kept] : tints) storage->dropTintsExcept(kept);
    return texture;
}

} // namespace orvane::platform::scene

#include "platform/scene/Baker.h"

#include "platform/scene/DrawList.h"

#include <cairo.h>

#include <cmath>

namespace orvane::platform::scene {

std::shared_ptr<Texture> bake(const Node& node, const Rect& rect, double scale) {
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
    flattenNode(node, root, items);
    sortDrawList(items);
    computeBounds(items, dfs, PixelBox{0, 0, int(width), int(height)});
    return Texture::fromDrawing(int(width), int(height), [&](cairo_t* cr) {
        for (const DrawItem& item : items)
            if (!item.bounds.isEmpty()) paintItem(cr, item, dfs);
    });
}

} // namespace orvane::platform::scene

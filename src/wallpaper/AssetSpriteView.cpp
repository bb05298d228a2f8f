#include "wallpaper/AssetSpriteView.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/ScaledImagePainter.h"
#include "wallpaper/AssetImageSource.h"
#include "wallpaper/HalloweenArt.h"
#include "world/dressing/HalloweenDecorations.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace orvane {

using platform::scene::TexturePtr;
namespace ui = platform::ui;

TextureCache& AssetSpriteView::imageCache() {
    static TextureCache cache("ORVANE forest UI images", 67'108'864, 64);
    return cache;
}

int AssetSpriteView::thumbnailSize(double width, double displayScale) {
    double scale = displayScale >= 1 ? displayScale : 1;
    double need = std::ceil(width * scale);
    // No image is larger than a texture may be, and thumbnails are never enlarged.
    need = need >= 1 ? std::min(need, double(platform::scene::Texture::maxSide)) : 1;
    for (int size : {128, 256, 512})
        if (size >= need) return size;
    return static_cast<int>(need);
}

namespace {

// The thumbnails views still hold, by key: emptied under memory pressure, the cache lets go of
// its references, but a picture still on screen is taken back from here instead of decoded
// again at the next build of its view. Main thread only, as the views are.
std::unordered_map<std::string, std::weak_ptr<const platform::scene::Texture>>& heldThumbnails() {
    static std::unordered_map<std::string, std::weak_ptr<const platform::scene::Texture>> held;
    return held;
}

// The painter of the picture a view shows, kept across its builds.
struct PainterSlot {
    mutable TexturePtr image;
    mutable std::shared_ptr<ui::ScaledImagePainter> painter;
};

} // namespace

TexturePtr AssetSpriteView::loadImage(const std::string& path, double width, double displayScale) {
    int size = thumbnailSize(width, displayScale);
    std::string key = "thumbnail:" + path + "#" + std::to_string(size);
    if (auto cached = imageCache().object(key)) return cached;
    auto& held = heldThumbnails();
    TexturePtr thumbnail;
    if (auto found = held.find(key); found != held.end()) thumbnail = found->second.lock();
    if (!thumbnail) {
        auto source = assetImageSource(path);
        if (!source) return nullptr;
        thumbnail = source->thumbnail(size);
        if (!thumbnail) return nullptr;
        // Entries of pictures no view holds any more go before the table outgrows the cache.
        if (held.size() >= 256) std::erase_if(held, [](const auto& entry) { return entry.second.expired(); });
        held[key] = thumbnail;
    }
    imageCache().setObject(key, thumbnail, decodedImageCost(thumbnail->pixelWidth(), thumbnail->pixelHeight()));
    return thumbnail;
}

ui::View AssetSpriteView::body(ui::Context& context) const {
    const ui::Environment& environment = context.environment();
    std::string resolved = path;
    if (usesHalloweenArt(environment)) {
        const auto& variants = HalloweenDecorations::assetSubstitutions();
        if (auto found = variants.find(path); found != variants.end()) resolved = found->second;
    }
    TexturePtr image = loadImage(resolved, width, environment.get<ui::DisplayScaleKey>());
    ui::View content;
    if (image) {
        double aspect = double(image->pixelWidth()) / double(image->pixelHeight());
        // Filtered once at the sprite's place: a ring animating around it paints kept pixels. The
        // painter outlives the builds of the view while the picture stays the same, so that a
        // build each second (a session's clock beside it) does not filter it anew at the next
        // paint. The canvas holds the thumbnail itself, so that a purge of the cache finds it
        // still shown.
        ui::State<PainterSlot> slot = context.state(PainterSlot{});
        if (!slot->painter || slot->image != image)
            slot->painter = std::make_shared<ui::ScaledImagePainter>(image->cairoSurface(), ui::Rect(0, 0, image->pixelWidth(), image->pixelHeight()),
                                                                     ui::ScaledImagePainter::Filter::best);
        slot->image = image;
        auto painter = slot->painter;
        content = ui::Canvas([image, painter](ui::DrawContext& draw, ui::Size size) { painter->paint(draw.cairo(), size, draw.alpha()); },
                  // The same image draws the same: a redraw around it leaves the sprite alone.
                  nullptr, std::hash<std::string>{}(resolved) ^ reinterpret_cast<std::uintptr_t>(image.get()))
                      .aspectRatio(aspect, ui::ContentMode::fit);
    } else {
        content = ui::View(ui::Color::clear()).aspectRatio(1, ui::ContentMode::fit);
    }
    return content.frame({.width = width}).opacity(opacity);
}

} // namespace orvane

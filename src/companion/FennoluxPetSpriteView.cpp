/*
 * Shows the pet through a sprite layer that outlives single builds. Each build with a run loop
 * gives the layer the current sheet and configuration, then returns a canvas that draws it and
 * carries its redraw request.
 */
#include "companion/FennoluxPetSpriteView.h"

#include "companion/FennoluxPetAtlasCache.h"
#include "companion/FennoluxPetSpriteLayerView.h"
#include "platform/ui/Canvas.h"
#include "wallpaper/HalloweenArt.h"

namespace orvane {

using namespace platform::ui;

namespace {

// Kept in the view's state: the layer, made on the first build and kept across rebuilds.
struct LayerHolder {
    std::shared_ptr<FennoluxPetSpriteLayerView> layer;
};

} // namespace

platform::scene::TexturePtr FennoluxPetSpriteView::spritesheet(FennoluxPetAtlasCache& cache, bool halloween) {
    auto atlas = cache.atlas(halloween);
    // The cache never swaps skins, so the fallback to the normal one happens here. If that fails
    // too, the sheet is null and the layer draws nothing.
    if (!atlas && halloween) atlas = cache.atlas(false);
    return atlas ? atlas->cgImage : nullptr;
}

View FennoluxPetSpriteView::body(Context& context) const {
    auto holder = context.state(std::make_shared<LayerHolder>());
    auto& layer = holder.get()->layer;
    platform::RunLoop* loop = context.runLoop();
    // The layer keeps a reference to the loop for its frame timers, so none can be made without
    // one.
    if (!loop) return View();
    if (!layer) layer = std::make_shared<FennoluxPetSpriteLayerView>(*loop);
    FennoluxPetAtlasCache& cache = atlasCache ? *atlasCache : FennoluxPetAtlasCache::shared();
    layer->setSpritesheet(spritesheet(cache, usesHalloweenArt(context.environment())));
    layer->apply({animation, reducesMotion, reducedPerformance, isActive});
    // The draw callback does not keep the layer alive; it locks it for one draw and does nothing
    // once it is gone.
    std::weak_ptr<FennoluxPetSpriteLayerView> weak = layer;
    return Canvas(
        [weak](DrawContext& draw, Size size) {
            auto layer = weak.lock();
            if (!layer) return;
            layer->updateContentsScale(draw.scale());
            layer->draw(draw.cairo(), size);
        },
        layer->redrawRequest());
}

} // namespace orvane

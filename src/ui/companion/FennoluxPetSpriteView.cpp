/*
 * Shows the pet in a canvas backed by one sprite layer that lives in the view's state and survives
 * rebuilds. Each build hands that layer its sheet and its pose. Between builds the tracker's
 * signal re-poses the same layer and asks for the changed pixels only. Both paths start from the
 * resting configuration and pass it through the same pose choice, so a rebuild and a pointer move
 * agree on what is shown.
 */
#include "ui/companion/FennoluxPetSpriteView.h"

#include "companion/FennoluxPetAtlasCache.h"
#include "companion/FennoluxPetMouseLookTracker.h"
#include "platform/ui/Canvas.h"
#include "ui/companion/FennoluxPetSpriteLayerView.h"
#include "wallpaper/HalloweenArt.h"

namespace orvane {

using namespace platform::ui;

namespace {

// Kept in the view's state: the layer, made on the first build and kept across rebuilds, and
// what the tracker's directions are applied to between builds.
struct LayerHolder {
    std::shared_ptr<FennoluxPetSpriteLayerView> layer;
    // Holds the pose before the tracker's direction is applied, so the pet can go back to it once
    // the tracker has no direction.
    FennoluxPetSpriteLayerView::Configuration resting;
    // Compared on each build to notice a different tracker; not owned here.
    const FennoluxPetMouseLookTracker* tracker = nullptr;
    platform::Subscription following;
};

} // namespace

FennoluxPetAnimation FennoluxPetSpriteView::posed(const FennoluxPetAnimation& animation, const FennoluxPetMouseLookTracker* lookTracker) {
    if (lookTracker && lookTracker->directionIndex()) return FennoluxPetAnimation::look(*lookTracker->directionIndex());
    return animation;
}

platform::scene::TexturePtr FennoluxPetSpriteView::spritesheet(FennoluxPetAtlasCache& cache, bool halloween) {
    auto atlas = cache.atlas(halloween);
    if (!atlas && halloween) atlas = cache.atlas(false);
    return atlas ? atlas->cgImage : nullptr;
}

View FennoluxPetSpriteView::body(Context& context) const {
    auto state = context.state(std::make_shared<LayerHolder>());
    LayerHolder& holder = *state.get();
    auto& layer = holder.layer;
    platform::RunLoop* loop = context.runLoop();
    if (!loop) return View();
    if (!layer) layer = std::make_shared<FennoluxPetSpriteLayerView>(*loop);
    FennoluxPetAtlasCache& cache = atlasCache ? *atlasCache : FennoluxPetAtlasCache::shared();
    layer->setSpritesheet(spritesheet(cache, usesHalloweenArt(context.environment())));
    // Refreshed on every build because the signal handler reads it from the holder; a copy
    // captured at connect time would go stale.
    holder.resting = {animation, reducesMotion, reducedPerformance, isActive};
    if (holder.tracker != lookTracker) {
        holder.tracker = lookTracker;
        holder.following = {};
        if (lookTracker) {
            std::weak_ptr<FennoluxPetSpriteLayerView> weakLayer = layer;
            // A raw pointer into the view's state, usable only while the weak pointer beside it
            // has not expired; the handler checks that before reading through it.
            LayerHolder* kept = &holder;
            std::weak_ptr<LayerHolder> alive = state.get();
            holder.following = lookTracker->directionIndexAssigned.connect(
                [weakLayer, kept, alive](const std::optional<int>&) {
                    auto layer = weakLayer.lock();
                    if (!layer || alive.expired() || !kept->tracker) return;
                    auto configuration = kept->resting;
                    configuration.animation = posed(configuration.animation, kept->tracker);
                    if (layer->configuration() == configuration) return;
                    // Read before the new configuration is applied, since applying it can move the
                    // shown cell and the redraw compares the old cell with the new one.
                    auto before = layer->contentsRect();
                    layer->apply(configuration);
                    layer->redrawChangedCell(before);
                });
        }
    }
    auto configuration = holder.resting;
    configuration.animation = posed(animation, lookTracker);
    layer->apply(configuration);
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

#include "wallpaper/scene/ForestWallpaperScene.h"

#include "platform/scene/Action.h"
#include "platform/scene/CropNode.h"
#include "platform/scene/SpriteNode.h"
#include "wallpaper/ForestSceneRendererView.h"
#include "wallpaper/ForestSceneTextureBaker.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using platform::Date;
using platform::scene::Action;
using platform::scene::NodeKind;
using platform::scene::NodePtr;
using platform::scene::Point;
using platform::scene::Rect;
using platform::scene::ScaleMode;
using platform::scene::Size;
using platform::scene::SpriteNode;

std::map<double, bool> ForestWallpaperScene::bakedLayerFidelityByScale_;

namespace {

constexpr double throttledSaturation = 0.72;
// Size changes smaller than this (in either direction) leave the picture as it is.
constexpr double resizeThreshold = 2;

// Sprout, sapling and mature art: a preview changes art only when it crosses a band.
int growthBand(double progress) {
    if (progress >= 1) return 2;
    if (progress >= 0.5) return 1;
    return 0;
}

} // namespace

ForestWallpaperScene::LandscapeKey ForestWallpaperScene::LandscapeKey::make(Size size, const WallpaperRenderState& state) {
    return {size,
            state.theme,
            state.canvasLayout,
            state.forestLayoutID,
            ForestWallpaperScene::saturation(state),
            state.showsPlacementMap,
            state.wallpaperSettings.halloweenDecorationsEnabled,
            state.treeSlotsOverride,
            state.treeEdgeInsetOverride};
}

double ForestWallpaperScene::saturation(const WallpaperRenderState& state) {
    return state.isRenderingThrottled ? throttledSaturation : 1.0;
}

ForestWallpaperScene::ForestWallpaperScene(Size size, platform::RunLoop& loop) : Scene(size), loop_(loop) {
    setScaleMode(ScaleMode::resizeFill);
    setBackgroundColor(platform::scene::Color::clear());
    setUserInteractionEnabled(false);
}

ForestWallpaperScene::~ForestWallpaperScene() = default;

std::shared_ptr<ForestWallpaperScene> ForestWallpaperScene::make(Size size, platform::RunLoop& loop) {
    return std::make_shared<ForestWallpaperScene>(size, loop);
}

std::shared_ptr<ForestWallpaperScene> ForestWallpaperScene::self() {
    return std::static_pointer_cast<ForestWallpaperScene>(shared_from_this());
}

// MARK: applying a state

void ForestWallpaperScene::update(const WallpaperRenderState& state) {
    bool sameSize = size() == lastRenderedSize_;
    // The common case, a state equal to the last one: one comparison and the frame rate.
    if (sameSize && renderState_ && *renderState_ == state) {
        applyTargetFrameRate();
        return;
    }
    bool progressOnly = sameSize && renderState_ && isPreviewProgressOnlyChange(*renderState_, state);
    // Assigned in place: the kept state reuses its memory rather than taking new memory wherever
    // there is room at the moment, amid what an open window frees again later.
    if (renderState_) *renderState_ = state;
    else renderState_ = state;
    applyTargetFrameRate();
    if (progressOnly && updatePreviewProgress(*state.preview)) {
        ++incrementalPreviewUpdateCount_;
        return;
    }
    render(state);
}

bool ForestWallpaperScene::isPreviewProgressOnlyChange(const WallpaperRenderState& old, const WallpaperRenderState& now) {
    if (!old.preview || !now.preview) return false;
    const WallpaperTreePreview& a = *old.preview;
    const WallpaperTreePreview& b = *now.preview;
    if (growthBand(a.progress) != growthBand(b.progress)) return false;
    if (a.placementId != b.placementId || a.positionX != b.positionX || a.positionY != b.positionY ||
        a.treeSpeciesID != b.treeSpeciesID || a.plannedDurationSeconds != b.plannedDurationSeconds ||
        a.forestLayoutID != b.forestLayoutID)
        return false;
    WallpaperRenderState withoutA = old, withoutB = now;
    withoutA.preview.reset();
    withoutB.preview.reset();
    return withoutA == withoutB;
}

void ForestWallpaperScene::render(const WallpaperRenderState& state) {
    ++fullRenderCount_;
    WallpaperBackgroundPalette palette =
        backgroundPalette(state.theme, state.isFocusActive, state.wallpaperSettings.halloweenDecorationsEnabled);
    std::optional<bool> keptFocusActive = previousFocusActive_;
    currentPreviewGeometry_.reset();
    lastRenderedSize_ = size();

    LandscapeKey key = LandscapeKey::make(size(), state);
    if (landscape_ && landscape_->key == key && children().size() >= landscape_->nodeCount) {
        // Trees, shadows, markers and effects of the last render go; the landscape stays.
        while (children().size() > landscape_->nodeCount) children().back()->removeFromParent();
    } else {
        removeAllChildren();
        landscape_ = buildLandscape(state, key, palette);
        needsMaskedLayerBake_ = true;
    }

    updateFocusRim(state, palette, keptFocusActive);
    previousPreviewPlacementID_ = renderWorldObjects(state, *landscape_, palette);
    previousFocusActive_ = state.isFocusActive;
    bakeMaskedLayersIfNeeded();
}

// MARK: masked layers

namespace {

// A masked layer among the scene's children, with the part of the scene it shows.
struct MaskedLayer {
    NodePtr layer;
    Rect rect;
    double z = 0;
};

double drawnZ(double z) { return std::isnan(z) ? 0 : z; }

// The z positions the scene draws a node and its subtree at; a masked layer is drawn as one.
void collectDrawnZ(const platform::scene::Node& node, double parentZ, std::vector<double>& out) {
    double z = drawnZ(parentZ + node.zPosition());
    out.push_back(z);
    if (node.kind() == NodeKind::crop) return;
    for (const NodePtr& child : node.children()) collectDrawnZ(*child, z, out);
}

} // namespace

void ForestWallpaperScene::bakeMaskedLayersIfNeeded() {
    if (!needsMaskedLayerBake_) return;
    std::optional<double> scale = renderBackingScale();
    // Nothing shows the scene yet: the bake runs when a view takes it.
    if (!scale) return;
    needsMaskedLayerBake_ = false;

    Rect sceneRect(0, 0, size().width, size().height);
    std::vector<NodePtr> layers = children();
    std::vector<MaskedLayer> masked;
    std::vector<double> otherZ;
    for (const NodePtr& layer : layers) {
        Rect rect;
        if (layer->kind() == NodeKind::crop) {
            rect = layer->accumulatedFrame();
            // Nothing of the layer shows outside its mask: the texture need not hold more.
            if (const auto& mask = static_cast<const platform::scene::CropNode&>(*layer).maskNode())
                rect = rect.intersection(layer->transform().apply(mask->accumulatedFrame()));
            rect = rect.integral().intersection(sceneRect);
        }
        if (layer->kind() == NodeKind::crop && !rect.isEmpty() && rect.width() >= 1 && rect.height() >= 1)
            masked.push_back({layer, rect, drawnZ(layer->zPosition())});
        else
            collectDrawnZ(*layer, 0, otherZ);
    }
    // In drawing order: by z, then in the order of the children.
    std::stable_sort(masked.begin(), masked.end(), [](const MaskedLayer& a, const MaskedLayer& b) { return a.z < b.z; });
    std::sort(otherZ.begin(), otherZ.end());
    auto drawnBetween = [&](double from, double to) {
        auto first = std::lower_bound(otherZ.begin(), otherZ.end(), from);
        return first != otherZ.end() && *first <= to;
    };
    auto area = [](const Rect& r) { return r.width() * r.height(); };

    // Masked layers drawn one right after the other (nothing else lies between them, whatever it
    // shows now) share one texture, unless it would be larger than theirs apart: the island's two
    // shadows, one inside the other, keep one image instead of two.
    std::vector<std::vector<const MaskedLayer*>> groups;
    Rect groupRect;
    double groupArea = 0;
    for (const MaskedLayer& layer : masked) {
        if (!groups.empty()) {
            const MaskedLayer& last = *groups.back().back();
            Rect united = groupRect.united(layer.rect);
            if (!drawnBetween(last.z, layer.z) && area(united) <= groupArea + area(layer.rect)) {
                groups.back().push_back(&layer);
                groupRect = united;
                groupArea += area(layer.rect);
                continue;
            }
        }
        groups.push_back({&layer});
        groupRect = layer.rect;
        groupArea = area(layer.rect);
    }

    ForestSceneTextureBaker baker;
    bool baked = false;
    for (const auto& group : groups) {
        Rect rect = group.front()->rect;
        std::vector<const platform::scene::Node*> nodes;
        for (const MaskedLayer* layer : group) {
            rect = rect.united(layer->rect);
            nodes.push_back(layer->layer.get());
        }
        auto texture = baker.bake(nodes, rect, *scale);
        if (!texture) continue;
        auto fidelity = bakedLayerFidelityByScale_.find(*scale);
        if (fidelity == bakedLayerFidelityByScale_.end()) {
            // Learnt once per scale from the first bake: a texture narrower than the rectangle
            // needs would show the layer blurred, so such layers stay masked.
            double expected = std::trunc(rect.width() * *scale);
            bool faithful = expected <= double(texture->pixelWidth()) + 1;
            fidelity = bakedLayerFidelityByScale_.emplace(*scale, faithful).first;
        }
        if (!fidelity->second) continue;

        // The group's first layer in drawing order gives the sprite its place, name and data.
        const NodePtr& first = group.front()->layer;
        auto sprite = SpriteNode::make(texture, rect.size);
        sprite->setPosition(rect.center());
        sprite->setZPosition(first->zPosition());
        sprite->setName(first->name());
        sprite->userData() = first->userData();
        for (const MaskedLayer* layer : group)
            if (layer->layer != first) layer->layer->removeFromParent();
        std::size_t index = indexOfChild(*first).value_or(children().size());
        first->removeFromParent();
        insertChild(sprite, index);
        baked = true;
    }
    // The art the baked layers were drawn from is shown by nothing else now: let it go rather
    // than keep a second, unseen copy of their pixels for the life of the process.
    masked.clear();
    layers.clear();
    if (baked) releaseUnshownTextures();
}

// MARK: frame rate

bool ForestWallpaperScene::isCompletionEffectPlaying(const WallpaperRenderState& state, Date now) {
    const WallpaperSettings& settings = state.wallpaperSettings;
    bool effectsMayPlay = settings.completionEffectsEnabled && !settings.reduceMotion && !state.systemReduceMotionEnabled;
    if (!effectsMayPlay || !state.completionEffect) return false;
    double elapsed = now - state.completionEffect->startedAt;
    return elapsed >= 0 && !(elapsed / state.completionEffect->duration >= 1);
}

int ForestWallpaperScene::framesPerSecond(const WallpaperRenderState& state, Date now, std::optional<Date> cadenceDeadline) {
    if (isCompletionEffectPlaying(state, now)) return 30;
    if (cadenceDeadline && now < *cadenceDeadline) return 30;
    return 1;
}

int ForestWallpaperScene::currentFramesPerSecond() const {
    Date now = loop_.clock().now();
    if (renderState_) return framesPerSecond(*renderState_, now, transitionCadenceDeadline_);
    return transitionCadenceDeadline_ && now < *transitionCadenceDeadline_ ? 30 : 1;
}

void ForestWallpaperScene::applyTargetFrameRate() {
    targetFramesPerSecond_ = currentFramesPerSecond();
    if (renderHost_) renderHost_->setPreferredFramesPerSecond(targetFramesPerSecond_);
}

void ForestWallpaperScene::refreshTargetFrameRate() { applyTargetFrameRate(); }

void ForestWallpaperScene::holdTransitionCadence(double seconds) {
    Date end = loop_.clock().now() + seconds;
    // A missing deadline is the distant past; an end that is not later changes nothing.
    bool later = transitionCadenceDeadline_ ? end > *transitionCadenceDeadline_
                                            : end.secondsSinceReferenceDate > -INFINITY;
    if (!later) return;
    transitionCadenceDeadline_ = end;
    if (renderState_) applyTargetFrameRate();
    std::weak_ptr<ForestWallpaperScene> weak = self();
    run(Action::sequence({Action::wait(seconds), Action::run([weak] {
                              if (auto scene = weak.lock()) scene->refreshTargetFrameRate();
                          })}),
        "transition-cadence");
}

std::optional<double> ForestWallpaperScene::renderBackingScale() const {
    if (!renderHost_) return std::nullopt;
    return renderHost_->backingScale();
}

bool ForestWallpaperScene::isRenderHostPaused() const { return renderHost_ && renderHost_->isPaused(); }

// MARK: size changes

void ForestWallpaperScene::didChangeSize(Size) {
    if (!renderState_ || isRenderHostPaused()) return;
    Size now = size();
    bool noticeable = std::abs(now.width - lastRenderedSize_.width) >= resizeThreshold ||
                      std::abs(now.height - lastRenderedSize_.height) >= resizeThreshold;
    if (!noticeable || hasPendingResizeRender_) return;
    // Many size changes in one turn of the loop cause one render, at the size of that time.
    hasPendingResizeRender_ = true;
    std::weak_ptr<ForestWallpaperScene> weak = self();
    loop_.post([weak] {
        if (auto scene = weak.lock()) scene->runPendingResizeRender();
    });
}

void ForestWallpaperScene::runPendingResizeRender() {
    hasPendingResizeRender_ = false;
    if (renderState_ && size() != lastRenderedSize_) render(*renderState_);
}

// MARK: the scene view's operations

void ForestWallpaperScene::setSelection(std::optional<UUID> selectedWorldObjectID, SelectionHandler onSelect) {
    bool changed = selectedWorldObjectID != selectedWorldObjectID_;
    selectedWorldObjectID_ = std::move(selectedWorldObjectID);
    onSelectWorldObject_ = std::move(onSelect);
    setUserInteractionEnabled(static_cast<bool>(onSelectWorldObject_));
    if (changed && renderState_) render(*renderState_);
}

void ForestWallpaperScene::setActive(bool active) {
    setPaused(!active);
    if (renderHost_) renderHost_->setPaused(!active);
}

void ForestWallpaperScene::releaseContent() {
    setPaused(true);
    hasPendingResizeRender_ = false;
    needsMaskedLayerBake_ = false;
    landscape_.reset();
    // Detaches the host too.
    if (renderHost_) renderHost_->setScene(nullptr);
    removeAllActions();
    removeAllChildren();
    renderState_.reset();
    transitionCadenceDeadline_.reset();
    lastRenderedSize_ = {};
    previousFocusActive_.reset();
    previousPreviewPlacementID_.reset();
    placementCacheKey_.reset();
    cachedPlacementMap_.reset();
    cachedTreeSlots_.clear();
    currentPreviewGeometry_.reset();
    selectedWorldObjectID_.reset();
    onSelectWorldObject_ = nullptr;
    setUserInteractionEnabled(false);
}

void ForestWallpaperScene::selectWorldObject(Point point) {
    if (!onSelectWorldObject_) return;
    std::vector<NodePtr> nodes = nodesAt(point);
    // A z position that is not a number sorts last, keeping the order strict.
    auto depth = [](const NodePtr& node) { return std::isnan(node->zPosition()) ? -INFINITY : node->zPosition(); };
    std::stable_sort(nodes.begin(), nodes.end(), [&](const NodePtr& a, const NodePtr& b) { return depth(a) > depth(b); });
    for (const NodePtr& node : nodes) {
        const auto* value = node->userValue("worldObjectID");
        const std::string* text = value ? value->string() : nullptr;
        std::optional<UUID> id = text ? UUID::parse(*text) : std::nullopt;
        if (!id) continue;
        // The handler may change the selection, and with it this scene's handler.
        SelectionHandler handler = onSelectWorldObject_;
        handler(*id);
        return;
    }
}

} // namespace orvane

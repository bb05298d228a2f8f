/*
 * Keeps a scene, the frame target it is drawn to and a frame ticker in step as the host reports
 * windows, bounds and scales. Each setter stores its value, then runs the private helpers that
 * depend on it: scene scaling and size first, the drawable size next, the ticker last. A forest
 * scene is also linked back to this view as its render host, and that link is undone when the
 * scene is replaced or the view is destroyed.
 */
#include "wallpaper/ForestSceneRendererView.h"

#include "platform/display/DisplayHost.h"
#include "platform/scene/Texture.h"
#include "wallpaper/scene/ForestWallpaperScene.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using platform::scene::Point;
using platform::scene::Rect;
using platform::scene::ScaleMode;
using platform::scene::ScenePtr;
using platform::scene::Size;

namespace {

bool usableScale(std::optional<double> scale) { return scale && std::isfinite(*scale) && *scale > 0; }

// Device pixels for a length in points, at least one and never beyond a texture's side.
double pixels(double scale, double points) {
    double p = std::round(scale * points);
    // Written as a negated comparison so that NaN also becomes 1. At scale 1.5, a length of 100.5
    // points is 150.75 and rounds to 151 pixels.
    if (!(p >= 1)) return 1;
    return std::min(p, double(platform::scene::Texture::maxSide));
}

} // namespace

ForestSceneRendererView::ForestSceneRendererView(platform::RunLoop& loop, const platform::display::DisplayHost* display)
    : display_(display), ticker_(loop) {}

ForestSceneRendererView::~ForestSceneRendererView() {
    // Cleared first, so that removing the scene does not call back into a host during destruction.
    // Removing it also takes this view out of the scene, which may outlive it through other
    // owners.
    onSceneChange = nullptr;
    setScene(nullptr);
    ticker_.setTarget(nullptr);
}

void ForestSceneRendererView::setSizingMode(SizingMode mode) {
    sizingMode_ = mode;
    applySizingMode();
    fitSceneSizeToBounds();
    updateDrawableSize();
}

void ForestSceneRendererView::setPreferredFramesPerSecond(int framesPerSecond) {
    preferredFramesPerSecond_ = framesPerSecond;
    ticker_.setPreferredFramesPerSecond(framesPerSecond);
}

void ForestSceneRendererView::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    updateDisplayLink();
}

void ForestSceneRendererView::setScene(ScenePtr scene) {
    if (scene == scene_) return;
    // The old scene is released only while it still names this view as its host; if another view
    // has taken it over, that link must stay.
    if (auto* old = dynamic_cast<ForestWallpaperScene*>(scene_.get()); old && old->renderHost() == this)
        old->setRenderHost(nullptr);
    scene_ = std::move(scene);
    if (scene_) {
        // Scaling and size are settled before the forest scene is linked and asked to bake, so the
        // bake starts from the fitted size.
        applySizingMode();
        fitSceneSizeToBounds();
        if (auto* forest = dynamic_cast<ForestWallpaperScene*>(scene_.get())) {
            forest->setRenderHost(this);
            forest->applyTargetFrameRate();
            forest->bakeMaskedLayersIfNeeded();
        }
    }
    if (onSceneChange) onSceneChange(scene_);
    // The ticker draws the new scene at once, or starts (or stops) ticking.
    updateDisplayLink();
}

void ForestSceneRendererView::moveToWindow(platform::scene::FrameTarget* target, std::optional<double> windowScale) {
    target_ = target;
    // A zero, negative or non-finite scale counts as unknown, which lets backingScale() fall back
    // to the primary screen.
    windowScale_ = usableScale(windowScale) ? windowScale : std::nullopt;
    updateDrawableSize();
    updateDisplayLink();
}

void ForestSceneRendererView::setBounds(Size bounds) {
    bounds_ = bounds;
    // The scene is resized before the drawable, because a changed drawable size draws a frame
    // straight away.
    fitSceneSizeToBounds();
    updateDrawableSize();
}

void ForestSceneRendererView::backingPropertiesChanged(std::optional<double> windowScale) {
    windowScale_ = usableScale(windowScale) ? windowScale : std::nullopt;
    updateDrawableSize();
}

bool ForestSceneRendererView::mouseDown(Point viewPoint) {
    auto* forest = dynamic_cast<ForestWallpaperScene*>(scene_.get());
    if (!forest) return false;
    Rect content = contentRect(bounds_);
    // A click on a view with no area is taken and dropped.
    if (!(content.width() > 0) || !(content.height() > 0)) return true;
    Size size = forest->size();
    // Undoes the placement that contentRect() gives. A 200 × 100 scene fitted into a 400 × 400
    // view fills the rectangle at (0, 100) sized 400 × 200, so a click at (200, 200) becomes (100,
    // 50). A click in the empty band below, at y = 50, gives y = -25, outside the scene.
    forest->selectWorldObject({(viewPoint.x - content.minX()) / content.width() * size.width,
                               (viewPoint.y - content.minY()) / content.height() * size.height});
    return true;
}

double ForestSceneRendererView::backingScale() const {
    if (windowScale_) return *windowScale_;
    if (display_)
        if (auto primary = display_->primaryScreen(); primary && usableScale(primary->backingScale))
            return primary->backingScale;
    return 2;
}

Rect ForestSceneRendererView::contentRect(Size viewSize) const {
    double w = viewSize.width, h = viewSize.height;
    if (sizingMode_ == SizingMode::aspectFit && scene_) {
        Size size = scene_->size();
        if (size.width > 0 && size.height > 0) {
            // The smaller ratio makes the tighter side fill the view and leaves equal margins on
            // the other. A scene with an empty side skips this, avoiding a division by zero, and
            // gets the whole view.
            double s = std::min(h / size.height, w / size.width);
            return Rect((w - size.width * s) / 2, (h - size.height * s) / 2, size.width * s, size.height * s);
        }
    }
    return Rect(0, 0, w, h);
}

void ForestSceneRendererView::updateDisplayLink() {
    // Paused first, scene last: whichever change completes the three conditions starts the
    // ticker, which then draws one frame at once.
    ticker_.setPaused(paused_);
    ticker_.setTarget(target_);
    ticker_.setScene(scene_);
}

void ForestSceneRendererView::updateDrawableSize() {
    double scale = backingScale();
    Size target{pixels(scale, bounds_.width), pixels(scale, bounds_.height)};
    if (target == drawableSize_) return;
    drawableSize_ = target;
    // The host hears of the new size before the frame is drawn, so a buffer it sizes itself can
    // already match.
    if (onDrawableSizeChange) onDrawableSizeChange(drawableSize_);
    renderFrame();
}

void ForestSceneRendererView::fitSceneSizeToBounds() {
    if (sizingMode_ != SizingMode::matchesView || !scene_) return;
    // Bounds under one point, NaN or infinite leave the scene at its last size, so a collapsed
    // view does not squash it.
    if (!(bounds_.width >= 1 && bounds_.height >= 1) || !std::isfinite(bounds_.width) || !std::isfinite(bounds_.height))
        return;
    if (scene_->size() != bounds_) scene_->setSize(bounds_);
}

void ForestSceneRendererView::applySizingMode() {
    // The scene fills the view one to one once fitted; aspect fit keeps its proportions.
    if (scene_) scene_->setScaleMode(sizingMode_ == SizingMode::aspectFit ? ScaleMode::aspectFit : ScaleMode::fill);
}

} // namespace orvane

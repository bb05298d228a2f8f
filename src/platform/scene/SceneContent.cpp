/*
 * Keeps one image buffer between whoever draws the frames and the window that shows them.
 * nextFrame lends the buffer out, present asks the window to redraw the changed part, draw paints
 * the buffer into the window and didPresent reports the result. The callback given to present
 * travels along, from waiting_ to drawn_, and is then called. stale_ means the buffer must be
 * filled before it is shown, outOfStep_ that draw filled it itself; present clears both. When the
 * host or this object goes, callbacks still queued are called so that nobody waits for them in
 * vain.
 */
#include "platform/scene/SceneContent.h"

#include "platform/scene/Texture.h"

#include <cairo.h>

#include <cmath>

namespace orvane::platform::scene {

SceneContent::SceneContent(ScenePtr scene) : scene_(std::move(scene)) {}

SceneContent::~SceneContent() {
    releaseFrames();
    dropBuffer();
}

void SceneContent::setScene(ScenePtr scene) {
    if (scene == scene_) return;
    scene_ = std::move(scene);
    renderer_.purge();
    stale_ = true;
    if (host()) fitScene(host()->contentSize());
    setNeedsDisplay();
}

Point SceneContent::scenePoint(display::Point windowPoint) const {
    display::Size view = host() ? host()->contentSize() : display::Size{};
    // The view's own coordinates: origin at the lower left, y up.
    Point p{windowPoint.x, view.height - windowPoint.y};
    if (!scene_) return p;
    Size size = scene_->size();
    Rect content = Renderer::contentRect(scene_->scaleMode(), size, Size{view.width, view.height});
    // A scene or fitted rectangle without area would mean dividing by zero, so the point comes
    // back in view coordinates instead.
    if (!(size.width > 0 && size.height > 0 && content.width() > 0 && content.height() > 0)) return p;
    // In a 400 by 300 view filled by a 200 by 150 scene, window point (100, 75) becomes (100, 225)
    // with y up, then (50, 112.5) in the scene.
    return {(p.x - content.minX()) * size.width / content.width(),
            (p.y - content.minY()) * size.height / content.height()};
}

void SceneContent::draw(cairo_t* cr, const display::Rect&, double scale) {
    // The last usable scale is kept because present needs it between draws. A new scale changes
    // the buffer's pixel size, so prepareBuffer then replaces the buffer and marks it stale.
    if (std::isfinite(scale) && scale > 0) scale_ = scale;
    if (!prepareBuffer()) return;
    if (stale_) {
        // Nothing from the ticker to show yet: draw the scene as it stands. The window redraws
        // all of itself whenever the buffer goes stale (new scene, new size, newly attached).
        if (scene_) {
            if (!renderer_.renderInPlace(*scene_, buffer_, false)) renderer_.render(*scene_, buffer_);
            renderer_.purge();  // rarely used: not worth holding on to
        } else {
            cairo_t* clear = cairo_create(buffer_);
            cairo_set_operator(clear, CAIRO_OPERATOR_CLEAR);
            cairo_paint(clear);
            cairo_destroy(clear);
        }
        stale_ = false;
        // From here holdsLastFrame is false, and the next present redraws the whole window
        // whatever its changed rectangle says.
        outOfStep_ = true;
    }
    cairo_save(cr);
    // The buffer counts device pixels while cr counts points: at scale 2, 800 buffer pixels cover
    // 400 points.
    cairo_scale(cr, 1 / scale_, 1 / scale_);
    cairo_set_source_surface(cr, buffer_, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // Painted is not yet on screen, so the callbacks wait here for didPresent.
    for (auto& presented : waiting_) drawn_.push_back(std::move(presented));
    waiting_.clear();
}

void SceneContent::sizeChanged(display::Size size) { fitScene(size); }

void SceneContent::pointerEvent(const display::PointerEvent& event) {
    if (onPointer) onPointer(event, scenePoint(event.location));
}

void SceneContent::didPresent() {
    // The list is emptied before any callback runs, so one that leads to another frame cannot
    // disturb the loop.
    auto done = std::move(drawn_);
    drawn_.clear();
    for (auto& presented : done) presented();
}

void SceneContent::hostChanged() {
    if (host()) return;
    // No window will show the frames in flight any more.
    releaseFrames();
    dropBuffer();
}

// The surface stays owned by this object and is destroyed when the size changes or the host goes.
cairo_surface_t* SceneContent::nextFrame() { return prepareBuffer() ? buffer_ : nullptr; }

// A buffer drawn by the content itself (stale or out of step) holds something else.
bool SceneContent::holdsLastFrame() const { return buffer_ && !stale_ && !outOfStep_; }

void SceneContent::present(const Rect& changed, std::function<void()> presented) {
    // With no window or buffer no draw would pass the callback on, so it is called at once.
    if (!host() || !buffer_) {
        presented();
        return;
    }
    display::Size size = host()->contentSize();
    display::Rect area;
    if (stale_ || outOfStep_) {
        area = {0, 0, size.width, size.height};
    } else if (!changed.isEmpty()) {
        // The edges are rounded outward from pixels to whole points: at scale 2, pixels 3 to 8
        // become points 1 to 4.
        double x0 = std::floor(changed.minX() / scale_), y0 = std::floor(changed.minY() / scale_);
        area = {x0, y0, std::ceil(changed.maxX() / scale_) - x0, std::ceil(changed.maxY() / scale_) - y0};
        area = area.intersection({0, 0, size.width, size.height});
    }
    // The ticker filled the whole buffer.
    stale_ = outOfStep_ = false;
    if (area.isEmpty()) {
        presented();  // the window already shows this frame
        return;
    }
    waiting_.push_back(std::move(presented));
    setNeedsDisplay(area);
}

bool SceneContent::prepareBuffer() {
    if (!host()) return false;
    display::Size size = host()->contentSize();
    double w = std::round(size.width * scale_), h = std::round(size.height * scale_);
    // Written as a negation so that a NaN size is refused as well.
    if (!(w >= 1 && h >= 1 && w <= Texture::maxSide && h <= Texture::maxSide)) {
        dropBuffer();
        return false;
    }
    if (buffer_ && cairo_image_surface_get_width(buffer_) == int(w) && cairo_image_surface_get_height(buffer_) == int(h))
        return true;
    dropBuffer();
    buffer_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    if (cairo_surface_status(buffer_) != CAIRO_STATUS_SUCCESS) {
        dropBuffer();
        return false;
    }
    return true;
}

void SceneContent::dropBuffer() {
    if (buffer_) cairo_surface_destroy(buffer_);
    buffer_ = nullptr;
    // The next buffer starts out blank, so it has to be filled before it is shown.
    stale_ = true;
}

void SceneContent::fitScene(display::Size size) {
    if (scene_ && scene_->scaleMode() == ScaleMode::resizeFill && size.width > 0 && size.height > 0 &&
        std::isfinite(size.width) && std::isfinite(size.height))
        scene_->setSize(Size{size.width, size.height});
}

void SceneContent::releaseFrames() {
    // Both lists are emptied before the first call, as in didPresent, since a callback may hand
    // over a new frame.
    auto done = std::move(waiting_);
    waiting_.clear();
    for (auto& presented : drawn_) done.push_back(std::move(presented));
    drawn_.clear();
    for (auto& presented : done) presented();
}

} // namespace orvane::platform::scene

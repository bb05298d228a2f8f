/*
 * Plays the pet's animation by moving a one-cell window over the sprite sheet. Applying a
 * configuration picks a playback and shows its first frame; while active, a one-shot timer
 * advances the frame, asks for a redraw if the cell changed, and sets the next timer. Drawing
 * reads only the current sheet and window, so it never moves the animation on.
 */
#include "companion/FennoluxPetSpriteLayerView.h"

#include "companion/PetSpriteAtlas.h"

#include <cairo.h>

#include <algorithm>

namespace orvane {

using platform::ui::Rect;
using platform::ui::Size;

FennoluxPetSpriteLayerView::FennoluxPetSpriteLayerView(platform::RunLoop& loop) : loop_(loop) {}

FennoluxPetSpriteLayerView::~FennoluxPetSpriteLayerView() { frameTimer_.cancel(); }

// The rectangle is in fractions of the sheet with y counted from the bottom, hence the flip. Row
// 2, column 3 gives x = 3/8 and y = 1 - 3/11 = 8/11.
FennoluxPetSpriteLayerView::UnitRect FennoluxPetSpriteLayerView::cellRect(int row, int column) {
    double w = 1.0 / PetSpriteAtlas::columns, h = 1.0 / PetSpriteAtlas::rows;
    return {column * w, 1 - (row + 1) * h, w, h};
}

// Longer frames may fire proportionally later: 0.2 s allows 0.03 s, while 2 s would allow 0.5 s
// and is capped at 0.3 s.
double FennoluxPetSpriteLayerView::frameTolerance(double duration) {
    return duration < 0.5 ? std::min(duration * 0.15, 0.08) : std::min(duration * 0.25, 0.3);
}

void FennoluxPetSpriteLayerView::apply(const Configuration& configuration) {
    // An unchanged configuration must not restart the animation, since the overload below goes
    // back to frame 0.
    if (configuration_ && *configuration_ == configuration) return;
    apply(configuration, configuration.animation.playback(configuration.reducesMotion, configuration.reducedPerformance));
}

void FennoluxPetSpriteLayerView::apply(const Configuration& configuration, FennoluxPetAnimationPlayback playback) {
    configuration_ = configuration;
    // The old timer would otherwise advance the new playback on the old frame's schedule, and
    // would keep scheduleNextFrame from setting its own.
    frameTimer_.cancel();
    playback_ = std::move(playback);
    frameIndex_ = 0;
    showCurrentFrame();
    if (configuration.isActive) scheduleNextFrame();
}

void FennoluxPetSpriteLayerView::setSpritesheet(platform::scene::TexturePtr sheet) {
    if (sheet == spritesheet_) return;
    spritesheet_ = std::move(sheet);
    redraw_->setNeedsDisplay();
}

void FennoluxPetSpriteLayerView::showCurrentFrame() {
    if (!playback_ || frameIndex_ < 0 || frameIndex_ >= static_cast<int>(playback_->frames.size())) return;
    const auto& frame = playback_->frames[static_cast<std::size_t>(frameIndex_)];
    contentsRect_ = cellRect(frame.row, frame.column);
}

void FennoluxPetSpriteLayerView::scheduleNextFrame() {
    if (frameTimer_.isScheduled() || !configuration_ || !configuration_->isActive || !playback_) return;
    int count = static_cast<int>(playback_->frames.size());
    // A single frame needs no timer.
    if (count < 2 || frameIndex_ < 0 || frameIndex_ >= count) return;
    double duration = playback_->frames[static_cast<std::size_t>(frameIndex_)].duration;
    // Written as a negation so that NaN is refused along with zero and negative durations.
    if (!(duration > 0)) return;
    std::weak_ptr<bool> alive = alive_;
    frameTimer_ = loop_.oneShot(
        duration,
        [this, alive] {
            if (!alive.expired()) advanceFrame();
        },
        frameTolerance(duration));
}

void FennoluxPetSpriteLayerView::advanceFrame() {
    // The fired timer's handle is dropped first, because scheduleNextFrame returns early while one
    // counts as scheduled.
    frameTimer_ = {};
    if (!configuration_ || !configuration_->isActive || !playback_) return;
    int count = static_cast<int>(playback_->frames.size());
    int next = frameIndex_ + 1;
    if (next >= count) {
        auto loopStart = playback_->loopStartIndex;
        // Without a usable loop start the last frame stays up and no timer is set. With 4 frames
        // and a loop start of 2, the order is 0, 1, 2, 3, 2, 3.
        if (!loopStart || *loopStart < 0 || *loopStart >= count) return;
        next = *loopStart;
    }
    frameIndex_ = next;
    auto before = contentsRect_;
    showCurrentFrame();
    // A loop of one cell (or a repeated cell) has nothing new to show.
    if (contentsRect_ != before) redraw_->setNeedsDisplay();
    scheduleNextFrame();
}

void FennoluxPetSpriteLayerView::updateContentsScale(std::optional<double> windowScale, std::optional<double> fallback) {
    double scale = 2;
    if (windowScale && *windowScale > 0) scale = *windowScale;
    else if (fallback && *fallback > 0) scale = *fallback;
    contentsScale_ = scale;
}

// Largest centred rectangle with the cell's 192:208 shape. A 300 × 208 area is too wide, so width
// becomes 192 and x is (300 - 192) / 2 = 54.
Rect FennoluxPetSpriteLayerView::fittedCellRect(Size size) {
    double aspect = double(PetSpriteAtlas::cellWidth) / PetSpriteAtlas::cellHeight;
    double width = size.width, height = size.height;
    if (width <= 0 || height <= 0) return {0, 0, 0, 0};
    if (width / height > aspect) width = height * aspect;
    else height = width / aspect;
    return {(size.width - width) / 2, (size.height - height) / 2, width, height};
}

void FennoluxPetSpriteLayerView::draw(cairo_t* cr, Size size) const {
    if (!spritesheet_ || !contentsRect_) return;
    Rect target = fittedCellRect(size);
    if (target.width <= 0 || target.height <= 0) return;
    auto sheet = spritesheet_->pixelRect();
    double sheetX = sheet.origin.x, sheetY = sheet.origin.y, sheetW = sheet.size.width, sheetH = sheet.size.height;
    // The cell in the sheet's pixels (top-left origin).
    double cellX = sheetX + contentsRect_->x * sheetW;
    // Undoes the flip in cellRect: for row 2, 1 - 8/11 - 1/11 = 2/11, and 2/11 of 2288 is pixel
    // 416, or 2 × 208.
    double cellY = sheetY + (1 - contentsRect_->y - contentsRect_->height) * sheetH;
    double cellW = contentsRect_->width * sheetW, cellH = contentsRect_->height * sheetH;
    if (cellW <= 0 || cellH <= 0) return;
    cairo_save(cr);
    // The whole sheet is the source, so the clip keeps neighbouring cells out.
    cairo_rectangle(cr, target.x, target.y, target.width, target.height);
    cairo_clip(cr);
    cairo_translate(cr, target.x, target.y);
    cairo_scale(cr, target.width / cellW, target.height / cellH);
    // Cairo fixes the source to the coordinates in force at this call, so it must follow the
    // translate and scale; the offsets are then in sheet pixels and put the cell's corner at the
    // target's.
    cairo_set_source_surface(cr, spritesheet_->cairoSurface(), -cellX, -cellY);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace orvane

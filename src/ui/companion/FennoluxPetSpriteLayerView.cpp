#include "ui/companion/FennoluxPetSpriteLayerView.h"

#include "companion/PetSpriteAtlas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane {

using platform::ui::Rect;
using platform::ui::Size;

FennoluxPetSpriteLayerView::FennoluxPetSpriteLayerView(platform::RunLoop& loop) : loop_(loop) {}

FennoluxPetSpriteLayerView::~FennoluxPetSpriteLayerView() { frameTimer_.cancel(); }

FennoluxPetSpriteLayerView::UnitRect FennoluxPetSpriteLayerView::cellRect(int row, int column) {
    double w = 1.0 / PetSpriteAtlas::columns, h = 1.0 / PetSpriteAtlas::rows;
    return {column * w, 1 - (row + 1) * h, w, h};
}

double FennoluxPetSpriteLayerView::frameTolerance(double duration) {
    return duration < 0.5 ? std::min(duration * 0.15, 0.08) : std::min(duration * 0.25, 0.3);
}

void FennoluxPetSpriteLayerView::apply(const Configuration& configuration) {
    if (configuration_ && *configuration_ == configuration) return;
    apply(configuration, configuration.animation.playback(configuration.reducesMotion, configuration.reducedPerformance));
}

void FennoluxPetSpriteLayerView::apply(const Configuration& configuration, FennoluxPetAnimationPlayback playback) {
    configuration_ = configuration;
    frameTimer_.cancel();
    playback_ = std::move(playback);
    frameIndex_ = 0;
    showCurrentFrame();
    if (configuration.isActive) scheduleNextFrame();
}

void FennoluxPetSpriteLayerView::setSpritesheet(platform::scene::TexturePtr sheet) {
    if (sheet == spritesheet_) return;
    spritesheet_ = std::move(sheet);
    opaqueBounds_.clear();
    scaledCells_.clear();
    copyPlacement_.reset();
    changedAreas_.clear();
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
    if (count < 2 || frameIndex_ < 0 || frameIndex_ >= count) return;
    double duration = playback_->frames[static_cast<std::size_t>(frameIndex_)].duration;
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
    frameTimer_ = {};
    if (!configuration_ || !configuration_->isActive || !playback_) return;
    int count = static_cast<int>(playback_->frames.size());
    int next = frameIndex_ + 1;
    if (next >= count) {
        auto loopStart = playback_->loopStartIndex;
        if (!loopStart || *loopStart < 0 || *loopStart >= count) return;
        next = *loopStart;
    }
    frameIndex_ = next;
    auto before = contentsRect_;
    showCurrentFrame();
    redrawChangedCell(before);
    scheduleNextFrame();
}

void FennoluxPetSpriteLayerView::redrawChangedCell(const std::optional<UnitRect>& before) {
    // A loop of one cell (or a repeated cell) has nothing new to show.
    if (contentsRect_ == before) return;
    if (!drawnSize_ || !before || !contentsRect_ || !spritesheet_) return redraw_->setNeedsDisplay();
    if (auto area = changedArea(*before, *contentsRect_)) {
        if (!area->isEmpty()) redraw_->setNeedsDisplay(*area);
        return;
    }
    Rect area = drawnArea(*before, *drawnSize_).united(drawnArea(*contentsRect_, *drawnSize_));
    if (!area.isEmpty()) redraw_->setNeedsDisplay(area);
}

void FennoluxPetSpriteLayerView::updateContentsScale(std::optional<double> windowScale, std::optional<double> fallback) {
    double scale = 2;
    if (windowScale && *windowScale > 0) scale = *windowScale;
    else if (fallback && *fallback > 0) scale = *fallback;
    contentsScale_ = scale;
}

Rect FennoluxPetSpriteLayerView::fittedCellRect(Size size) {
    double aspect = double(PetSpriteAtlas::cellWidth) / PetSpriteAtlas::cellHeight;
    double width = size.width, height = size.height;
    if (width <= 0 || height <= 0) return {0, 0, 0, 0};
    if (width / height > aspect) width = height * aspect;
    else height = width / aspect;
    return {(size.width - width) / 2, (size.height - height) / 2, width, height};
}

namespace {

// A cell in the sheet's pixels (top-left origin).
Rect cellPixels(const platform::scene::Texture& sheet, const FennoluxPetSpriteLayerView::UnitRect& cell) {
    auto shown = sheet.pixelRect();
    double x = shown.origin.x, y = shown.origin.y, w = shown.size.width, h = shown.size.height;
    return {x + cell.x * w, y + (1 - cell.y - cell.height) * h, cell.width * w, cell.height * h};
}

} // namespace

Rect FennoluxPetSpriteLayerView::drawnArea(const UnitRect& cell, Size size) const {
    if (!spritesheet_) return {};
    Rect pixels = cellPixels(*spritesheet_, cell);
    Rect target = fittedCellRect(size);
    if (pixels.isEmpty() || target.isEmpty()) return {};
    auto key = std::pair{static_cast<int>(std::lround(pixels.x)), static_cast<int>(std::lround(pixels.y))};
    auto found = opaqueBounds_.find(key);
    if (found == opaqueBounds_.end()) {
        // The filter blends each drawn pixel from its neighbours in the sheet, one pixel beyond
        // the cell included.
        cairo_surface_t* image = spritesheet_->cairoSurface();
        int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        int x0 = std::max(0, static_cast<int>(std::floor(pixels.x)) - 1), y0 = std::max(0, static_cast<int>(std::floor(pixels.y)) - 1);
        int x1 = std::min(width, static_cast<int>(std::ceil(pixels.maxX())) + 1), y1 = std::min(height, static_cast<int>(std::ceil(pixels.maxY())) + 1);
        int left = x1, top = y1, right = x0, bottom = y0;
        for (int y = y0; data && y < y1; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = x0; x < x1; ++x) {
                if (row[x] == 0) continue;
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
        }
        Rect bounds = right > left ? Rect(left, top, right - left, bottom - top) : Rect();
        found = opaqueBounds_.emplace(key, bounds).first;
    }
    const Rect& bounds = found->second;
    if (bounds.isEmpty()) return {};
    double sx = target.width / pixels.width, sy = target.height / pixels.height;
    Rect area((bounds.x - pixels.x) * sx + target.x, (bounds.y - pixels.y) * sy + target.y, bounds.width * sx, bounds.height * sy);
    // One sheet pixel more for the filter, and a point for rounding onto device pixels.
    return area.insetBy(-(sx + 1), -(sy + 1)).intersection(target);
}

namespace {

// The cell (at `cell` in `image`) fitted into `target`, drawn with the bilinear filter.
void paintCell(cairo_t* cr, cairo_surface_t* image, const Rect& target, const Rect& cell) {
    cairo_save(cr);
    cairo_rectangle(cr, target.x, target.y, target.width, target.height);
    cairo_clip(cr);
    cairo_translate(cr, target.x, target.y);
    cairo_scale(cr, target.width / cell.width, target.height / cell.height);
    cairo_set_source_surface(cr, image, -cell.x, -cell.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

void paintCell(cairo_t* cr, const platform::scene::Texture& sheet, const Rect& target, const Rect& cell) {
    paintCell(cr, sheet.cairoSurface(), target, cell);
}

// The cell and the sheet's pixels the filter reaches around it (clear beyond the sheet's edges),
// copied out whole, and where the cell lies in the copy. Filtered from such a copy, a cell comes
// out the same wherever it lies on the sheet: two cells then differ only where their pixels do,
// not by the rounding of where each lies.
std::pair<std::shared_ptr<cairo_surface_t>, Rect> cutOut(const platform::scene::Texture& sheet, const Rect& cell) {
    constexpr double margin = 2;
    const double x = std::floor(cell.x) - margin, y = std::floor(cell.y) - margin;
    const int width = static_cast<int>(std::ceil(cell.maxX()) + margin - x), height = static_cast<int>(std::ceil(cell.maxY()) + margin - y);
    std::shared_ptr<cairo_surface_t> copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1)),
                                          cairo_surface_destroy);
    cairo_t* cr = cairo_create(copy.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, sheet.cairoSurface(), -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy.get());
    return {copy, Rect(cell.x - x, cell.y - y, cell.width, cell.height)};
}

} // namespace

void FennoluxPetSpriteLayerView::draw(cairo_t* cr, Size size) const {
    drawnSize_ = size;
    if (!spritesheet_ || !contentsRect_) return;
    Rect target = fittedCellRect(size);
    if (target.width <= 0 || target.height <= 0) return;
    Rect cell = cellPixels(*spritesheet_, *contentsRect_);
    if (cell.width <= 0 || cell.height <= 0) return;
    cairo_matrix_t device;
    cairo_get_matrix(cr, &device);
    // Turned or mirrored, the cell is filtered from the sheet each time.
    if (device.xy != 0 || device.yx != 0 || device.xx <= 0 || device.yy <= 0) {
        copyPlacement_.reset();
        return paintCell(cr, *spritesheet_, target, cell);
    }
    double x = target.x, y = target.y;
    cairo_user_to_device(cr, &x, &y);
    double left = std::floor(x), top = std::floor(y);
    copyPlacement_ = CopyPlacement{target, device.xx, device.yy, device.x0, device.y0, x - left, y - top, left, top};
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, scaledCell(cell, target, device, x - left, y - top), left, top);
    cairo_paint(cr);
    cairo_restore(cr);
}

namespace {

// The bounds (device pixels) of the pixels where two images of one size differ; empty where none
// does.
Rect differingBounds(cairo_surface_t* a, cairo_surface_t* b) {
    const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
    const int stride = cairo_image_surface_get_stride(a);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    if (!pa || !pb || width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b) ||
        stride != cairo_image_surface_get_stride(b))
        return Rect(0, 0, width, height);
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y) {
        const auto* ra = reinterpret_cast<const std::uint32_t*>(pa + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* rb = reinterpret_cast<const std::uint32_t*>(pb + static_cast<std::ptrdiff_t>(y) * stride);
        int first = 0;
        while (first < width && ra[first] == rb[first]) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (ra[last] == rb[last]) --last;
        left = std::min(left, first), right = std::max(right, last + 1);
        top = std::min(top, y), bottom = y + 1;
    }
    return right > left ? Rect(left, top, right - left, bottom - top) : Rect();
}

} // namespace

std::optional<Rect> FennoluxPetSpriteLayerView::changedArea(const UnitRect& before, const UnitRect& now) const {
    if (!copyPlacement_ || !spritesheet_) return std::nullopt;
    const CopyPlacement& at = *copyPlacement_;
    if (!(changedAreasPlacement_ == copyPlacement_)) {
        changedAreas_.clear();
        changedAreasPlacement_ = copyPlacement_;
    }
    const Rect was = cellPixels(*spritesheet_, before), is = cellPixels(*spritesheet_, now);
    const auto key = std::pair{std::pair{was.x, was.y}, std::pair{is.x, is.y}};
    auto found = changedAreas_.find(key);
    if (found == changedAreas_.end()) {
        cairo_matrix_t device;
        cairo_matrix_init(&device, at.scaleX, 0, 0, at.scaleY, at.originX, at.originY);
        // The copy of the cell shown before is the one drawn last; that of the new cell is the one
        // the next drawing copies.
        Rect pixels = differingBounds(scaledCell(was, at.target, device, at.offsetX, at.offsetY),
                                      scaledCell(is, at.target, device, at.offsetX, at.offsetY));
        // Device pixels of the copy, back to the drawing's points.
        Rect area = pixels.isEmpty() ? Rect()
                                     : Rect((at.left + pixels.x - at.originX) / at.scaleX, (at.top + pixels.y - at.originY) / at.scaleY,
                                            pixels.width / at.scaleX, pixels.height / at.scaleY);
        found = changedAreas_.emplace(key, area).first;
    }
    return found->second;
}

cairo_surface_t* FennoluxPetSpriteLayerView::scaledCell(const Rect& cell, const Rect& target, const cairo_matrix_t& device,
                                                          double offsetX, double offsetY) const {
    ScaledCellKey key{cell.x, cell.y, cell.width, cell.height, target.width, target.height, device.xx, device.yy, offsetX, offsetY};
    auto found = std::find_if(scaledCells_.begin(), scaledCells_.end(), [&](const ScaledCell& c) { return c.key == key; });
    if (found != scaledCells_.end()) {
        scaledCells_.splice(scaledCells_.begin(), scaledCells_, found);
        return scaledCells_.front().surface.get();
    }
    // The same filtering as straight from the sheet (from the cell's own copy, within a unit of
    // rounding), on a grid shifted by whole device pixels: drawing it again is a plain copy.
    int width = static_cast<int>(std::ceil(offsetX + target.width * device.xx));
    int height = static_cast<int>(std::ceil(offsetY + target.height * device.yy));
    std::shared_ptr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1)),
                                             cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    cairo_matrix_t shifted = device;
    shifted.x0 = offsetX - target.x * device.xx;
    shifted.y0 = offsetY - target.y * device.yy;
    cairo_set_matrix(cr, &shifted);
    auto [copy, within] = cutOut(*spritesheet_, cell);
    paintCell(cr, copy.get(), target, within);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    scaledCells_.push_front({key, std::move(surface)});
    if (scaledCells_.size() > scaledCellLimit) scaledCells_.pop_back();
    return scaledCells_.front().surface.get();
}

} // namespace orvane

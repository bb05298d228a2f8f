#include "ui/companion/FennoluxPetSpriteLayerView.h"

#include "companion/PetSpriteAtlas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <cstring>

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
    differingPixels_.clear();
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

// Cells are filtered from a copy of their own: the cell and the sheet's pixels the filter reaches
// around it (clear beyond the sheet's edges). Filtered from such a copy, a cell comes out the same
// wherever it lies on the sheet: two cells then differ only where their pixels do, not by the
// rounding of where each lies.
constexpr int cutMargin = 2;

// Where the copy of a cell starts on the sheet, and its size.
struct Cut {
    double x, y;
    int width, height;
    // The cell within the copy.
    Rect within(const Rect& cell) const { return Rect(cell.x - x, cell.y - y, cell.width, cell.height); }
};

Cut cutOf(const Rect& cell) {
    const double x = std::floor(cell.x) - cutMargin, y = std::floor(cell.y) - cutMargin;
    return {x, y, std::max(1, static_cast<int>(std::ceil(cell.maxX()) + cutMargin - x)),
            std::max(1, static_cast<int>(std::ceil(cell.maxY()) + cutMargin - y))};
}

// Copies the part `area` (in the copy's pixels) of the copy `cut` from the sheet into `copy`.
void copyCut(cairo_surface_t* copy, const platform::scene::Texture& sheet, const Cut& cut, const Rect& area) {
    cairo_t* cr = cairo_create(copy);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, sheet.cairoSurface(), -cut.x, -cut.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
}

// The pixel (`x`, `y`) of an ARGB32 image, clear outside it.
std::uint32_t pixelAt(const unsigned char* data, int stride, int width, int height, int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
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

std::optional<Rect> FennoluxPetSpriteLayerView::differingSheetPixels(const Rect& before, const Rect& now) const {
    if (!spritesheet_) return std::nullopt;
    const int bx = static_cast<int>(std::lround(before.x)), by = static_cast<int>(std::lround(before.y));
    const int nx = static_cast<int>(std::lround(now.x)), ny = static_cast<int>(std::lround(now.y));
    const int width = static_cast<int>(std::lround(now.width)), height = static_cast<int>(std::lround(now.height));
    if (width != static_cast<int>(std::lround(before.width)) || height != static_cast<int>(std::lround(before.height))) return std::nullopt;
    const std::array<int, 4> key{bx, by, nx, ny};
    for (const auto& [cells, differing] : differingPixels_)
        if (cells == key) return differing;
    cairo_surface_t* image = spritesheet_->cairoSurface();
    const unsigned char* data = cairo_image_surface_get_data(image);
    if (!data) return std::nullopt;
    const int stride = cairo_image_surface_get_stride(image);
    const int sheetWidth = cairo_image_surface_get_width(image), sheetHeight = cairo_image_surface_get_height(image);
    // Every pixel of either copy, its margin included; where both lie on the sheet, a row at a
    // time.
    const int inFrom = std::max({-cutMargin, -bx, -nx}), inTo = std::min({width + cutMargin, sheetWidth - bx, sheetWidth - nx});
    int left = width + cutMargin, top = height + cutMargin, right = -cutMargin, bottom = -cutMargin;
    auto differs = [&](int x, int y) {
        left = std::min(left, x), right = std::max(right, x + 1);
        top = std::min(top, y), bottom = y + 1;
    };
    for (int y = -cutMargin; y < height + cutMargin; ++y) {
        const bool rowInside = std::min(by, ny) + y >= 0 && std::max(by, ny) + y < sheetHeight && inTo > inFrom;
        // Pixel by pixel off the sheet.
        for (int x = -cutMargin; x < width + cutMargin; ++x) {
            if (rowInside && x == inFrom) x = inTo;
            if (x >= width + cutMargin) break;
            if (pixelAt(data, stride, sheetWidth, sheetHeight, bx + x, by + y) != pixelAt(data, stride, sheetWidth, sheetHeight, nx + x, ny + y))
                differs(x, y);
        }
        if (!rowInside) continue;
        const auto* a = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(by + y) * stride) + bx;
        const auto* b = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(ny + y) * stride) + nx;
        if (std::memcmp(a + inFrom, b + inFrom, sizeof(std::uint32_t) * static_cast<std::size_t>(inTo - inFrom)) == 0) continue;
        int first = inFrom, last = inTo - 1;
        while (a[first] == b[first]) ++first;
        while (a[last] == b[last]) --last;
        differs(first, y);
        differs(last, y);
    }
    Rect differing = right > left ? Rect(left, top, right - left, bottom - top) : Rect();
    differingPixels_.push_back({key, differing});
    return differing;
}

std::optional<Rect> FennoluxPetSpriteLayerView::changedPixels(const Rect& before, const Rect& now, const Rect& target,
                                                               const ScaledCellKey& placement, int width, int height) const {
    auto differing = differingSheetPixels(before, now);
    if (!differing) return std::nullopt;
    if (differing->isEmpty()) return Rect();
    // A filtered pixel blends the sheet's pixels within one and a half of where its centre falls;
    // a pixel more on each side covers the rounding.
    const double kx = target.width / now.width * placement.scaleX, ky = target.height / now.height * placement.scaleY;
    const double x0 = std::max(0.0, std::floor(placement.offsetX + (differing->x - 1.5) * kx) - 1);
    const double y0 = std::max(0.0, std::floor(placement.offsetY + (differing->y - 1.5) * ky) - 1);
    const double x1 = std::min<double>(width, std::ceil(placement.offsetX + (differing->maxX() + 1.5) * kx) + 1);
    const double y1 = std::min<double>(height, std::ceil(placement.offsetY + (differing->maxY() + 1.5) * ky) + 1);
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

std::optional<Rect> FennoluxPetSpriteLayerView::changedArea(const UnitRect& before, const UnitRect& now) const {
    if (!copyPlacement_ || !spritesheet_) return std::nullopt;
    const CopyPlacement& at = *copyPlacement_;
    const Rect was = cellPixels(*spritesheet_, before), is = cellPixels(*spritesheet_, now);
    ScaledCellKey placement{is.x, is.y, is.width, is.height, at.target.width, at.target.height, at.scaleX, at.scaleY, at.offsetX, at.offsetY};
    auto pixels = changedPixels(was, is, at.target, placement, placement.pixelWidth(), placement.pixelHeight());
    if (!pixels) return std::nullopt;
    if (pixels->isEmpty()) return Rect();
    // Device pixels of the copy, back to the drawing's points.
    return Rect((at.left + pixels->x - at.originX) / at.scaleX, (at.top + pixels->y - at.originY) / at.scaleY, pixels->width / at.scaleX,
                pixels->height / at.scaleY);
}

void FennoluxPetSpriteLayerView::filterCell(cairo_surface_t* surface, const Rect& cell, const Rect& target, const ScaledCellKey& placement,
                                             const std::optional<Rect>& only) const {
    const Cut cut = cutOf(cell);
    if (!cutCopy_ || cairo_image_surface_get_width(cutCopy_.get()) != cut.width || cairo_image_surface_get_height(cutCopy_.get()) != cut.height)
        cutCopy_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cut.width, cut.height), cairo_surface_destroy);
    const Rect within = cut.within(cell);
    const Rect whole(0, 0, cut.width, cut.height);
    // Cairo places the filter's fixed-point grid by the middle of what it draws: drawn with the
    // part mirrored through the copy's middle as well, a part is filtered on the grid of the
    // whole, and comes out as the whole drawing does, to the last bit.
    std::array<Rect, 2> parts{};
    if (only) {
        const double width = placement.pixelWidth(), height = placement.pixelHeight();
        parts = {*only, Rect(width - only->maxX(), height - only->maxY(), only->width, only->height)};
        // The parts of the copy that their filtered pixels read.
        const double kx = target.width / cell.width * placement.scaleX, ky = target.height / cell.height * placement.scaleY;
        for (const Rect& part : parts) {
            const double x0 = std::floor(within.x + (part.x - placement.offsetX) / kx) - 2;
            const double y0 = std::floor(within.y + (part.y - placement.offsetY) / ky) - 2;
            const double x1 = std::ceil(within.x + (part.maxX() - placement.offsetX) / kx) + 2;
            const double y1 = std::ceil(within.y + (part.maxY() - placement.offsetY) / ky) + 2;
            copyCut(cutCopy_.get(), *spritesheet_, cut, Rect(x0, y0, x1 - x0, y1 - y0).intersection(whole));
        }
    } else {
        copyCut(cutCopy_.get(), *spritesheet_, cut, whole);
    }
    cairo_t* cr = cairo_create(surface);
    if (only) {
        for (const Rect& part : parts) cairo_rectangle(cr, part.x, part.y, part.width, part.height);
        cairo_clip(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_matrix_t shifted;
    cairo_matrix_init(&shifted, placement.scaleX, 0, 0, placement.scaleY, placement.offsetX - target.x * placement.scaleX,
                      placement.offsetY - target.y * placement.scaleY);
    cairo_set_matrix(cr, &shifted);
    paintCell(cr, cutCopy_.get(), target, within);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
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
    const int width = key.pixelWidth(), height = key.pixelHeight();
    // The oldest copy makes room for the new one.
    std::shared_ptr<cairo_surface_t> surface;
    if (scaledCells_.size() >= scaledCellLimit) {
        surface = std::move(scaledCells_.back().surface);
        scaledCells_.pop_back();
        if (cairo_image_surface_get_width(surface.get()) != width || cairo_image_surface_get_height(surface.get()) != height) surface.reset();
    }
    if (!surface) surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    // The cell drawn last at the same place differs from this one only around the pixels where
    // the two differ on the sheet (the face, as the eyes turn): its copy is taken, and only that
    // part filtered again.
    std::optional<Rect> only;
    auto last = std::find_if(scaledCells_.begin(), scaledCells_.end(), [&](const ScaledCell& c) { return c.key.samePlacement(key); });
    if (last != scaledCells_.end()) {
        only = changedPixels(Rect(last->key.x, last->key.y, last->key.width, last->key.height), cell, target, key, width, height);
        // Most of it changed: filtering the whole cell costs no more.
        if (only && only->area() * 2 > double(width) * height) only.reset();
        if (only) {
            cairo_surface_t* from = last->surface.get();
            cairo_surface_flush(surface.get());
            std::memcpy(cairo_image_surface_get_data(surface.get()), cairo_image_surface_get_data(from),
                        static_cast<std::size_t>(cairo_image_surface_get_stride(from)) * static_cast<std::size_t>(height));
            cairo_surface_mark_dirty(surface.get());
        }
    }
    if (!only || !only->isEmpty()) filterCell(surface.get(), cell, target, key, only);
    scaledCells_.push_front({key, std::move(surface)});
    return scaledCells_.front().surface.get();
}

} // namespace orvane

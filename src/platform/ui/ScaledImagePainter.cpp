/*
 * Draws part of a Cairo surface stretched to a given size, through a filtered copy where the
 * target's matrix allows one and straight through the filter otherwise. The matrix and size form a
 * key; when it differs from the stored one, the copy is rendered again by the same routine that
 * serves direct paints. The copy is then composited at device pixels, so clip and alpha apply at
 * that last step and are not part of the key.
 */
#include "platform/ui/ScaledImagePainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui {

ScaledImagePainter::ScaledImagePainter(cairo_surface_t* image, Rect source, Filter filter)
    : image_(image ? cairo_surface_reference(image) : nullptr), source_(source), filter_(filter) {}

ScaledImagePainter::~ScaledImagePainter() {
    if (filtered_) cairo_surface_destroy(filtered_);
    if (image_) cairo_surface_destroy(image_);
}

void ScaledImagePainter::paintFiltered(cairo_t* cr, Size size, double alpha) const {
    cairo_save(cr);
    cairo_scale(cr, size.width / source_.width, size.height / source_.height);
    cairo_set_source_surface(cr, image_, -source_.x, -source_.y);
    cairo_pattern_set_filter(cairo_get_source(cr), filter_ == Filter::best ? CAIRO_FILTER_BEST : CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void ScaledImagePainter::paint(cairo_t* cr, Size size, double alpha) {
    // Written as negated comparisons so that NaN sizes are turned away too; the divisions by the
    // source size below rely on this.
    if (!image_ || !(size.width > 0 && size.height > 0) || !(source_.width > 0 && source_.height > 0)) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double deviceScaleX = 1, deviceScaleY = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &deviceScaleX, &deviceScaleY);
    // Kept pixels only fit an upright, unmirrored scale on an unscaled device; anything else is
    // filtered every time.
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0 && m.yy > 0) || deviceScaleX != 1 || deviceScaleY != 1) {
        paintFiltered(cr, size, alpha);
        return;
    }
    const double phaseX = m.x0 - std::floor(m.x0), phaseY = m.y0 - std::floor(m.y0);
    const double width = size.width * m.xx, height = size.height * m.yy;
    // Room for the filter's kernel around the picture: a few pixels of the picture scaled.
    const int margin = 2 + static_cast<int>(std::ceil(4 * std::max({1.0, width / source_.width, height / source_.height})));
    // With x0 = 10.25, a width of 50 and a margin of 6, left is 4 and right is 61 + 6 = 67, so the
    // copy is 63 pixels wide.
    const double left = std::floor(m.x0) - margin, top = std::floor(m.y0) - margin;
    const double right = std::ceil(m.x0 + width) + margin, bottom = std::ceil(m.y0 + height) + margin;
    if (right - left > 8192 || bottom - top > 8192) {
        paintFiltered(cr, size, alpha);
        return;
    }
    // Moving from x0 = 10.25 to 13.25 keeps the phase at 0.25, so the copy is reused and only
    // `left` changes.
    if (!filtered_ || keyScaleX_ != m.xx || keyScaleY_ != m.yy || keyPhaseX_ != phaseX || keyPhaseY_ != phaseY ||
        keyWidth_ != size.width || keyHeight_ != size.height) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(right - left), static_cast<int>(bottom - top));
        // Cairo reports failure through the status of a non-null surface, which still has to be
        // destroyed. The earlier copy and its key stay untouched and match each other.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            paintFiltered(cr, size, alpha);
            return;
        }
        // The kept pixels lie on the device's grid at the same phase as the picture: painting
        // them takes whole-pixel steps only.
        cairo_t* f = cairo_create(surface);
        cairo_matrix_t shifted = m;
        // The origin lands at 6.25 in the copy for a margin of 6; placed at left = 4, that is
        // 10.25 on the device again.
        shifted.x0 = margin + phaseX;
        shifted.y0 = margin + phaseY;
        cairo_set_matrix(f, &shifted);
        // Full opacity here lets one copy serve paints at every alpha.
        paintFiltered(f, size, 1);
        cairo_destroy(f);
        cairo_surface_flush(surface);
        if (filtered_) cairo_surface_destroy(filtered_);
        filtered_ = surface;
        keyScaleX_ = m.xx;
        keyScaleY_ = m.yy;
        keyPhaseX_ = phaseX;
        keyPhaseY_ = phaseY;
        keyWidth_ = size.width;
        keyHeight_ = size.height;
        ++filterings_;
    }
    cairo_save(cr);
    // `left` and `top` are device pixels, so the user matrix must not apply to them; the clip
    // stays where it was set.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, filtered_, left, top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

} // namespace orvane::platform::ui

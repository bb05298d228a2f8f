#include "platform/ui/detail/SymbolImages.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/IconPainter.h"
#include "platform/ui/detail/DrawSignature.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui::detail {

namespace {
// A few hundred symbols of a window's size.
constexpr std::size_t symbolBudget = 2u * 1024 * 1024;
constexpr int largestSymbol = 512;
} // namespace

SymbolImages::SymbolImages() : surfaces_(symbolBudget) {}

SymbolImages& SymbolImages::shared() {
    static SymbolImages images;
    return images;
}

std::size_t SymbolImages::KeyHash::operator()(const Key& key) const {
    return DrawSignature()
        .add(std::string_view(key.name))
        .add(static_cast<int>(key.weight))
        .add(key.color)
        .add(key.width)
        .add(key.height)
        .add(key.scaleX)
        .add(key.scaleY)
        .add(key.phaseX)
        .add(key.phaseY)
        .value();
}

cairo_surface_t* SymbolImages::draw(const Key& key, int width, int height, int margin) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    // The symbol's box begins `margin` pixels in, at the phase it has on the device.
    cairo_matrix_t m;
    cairo_matrix_init(&m, key.scaleX, 0, 0, key.scaleY, margin + key.phaseX, margin + key.phaseY);
    cairo_set_matrix(cr, &m);
    cairo_set_source_rgba(cr, key.color.r, key.color.g, key.color.b, key.color.a);
    DrawContext context(cr, key.scaleX);
    IconPainter::paint(context, key.name, Rect(0, 0, key.width, key.height), key.weight);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

bool SymbolImages::paint(DrawContext& context, std::string_view name, const Rect& box, FontWeight weight, const RGBA& color) {
    cairo_t* cr = context.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double deviceScaleX = 1, deviceScaleY = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &deviceScaleX, &deviceScaleY);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0 && m.yy > 0) || deviceScaleX != 1 || deviceScaleY != 1) return false;
    const double x = m.xx * box.x + m.x0, y = m.yy * box.y + m.y0;
    const double width = box.width * m.xx, height = box.height * m.yy;
    if (!std::isfinite(x) || !std::isfinite(y) || width > largestSymbol || height > largestSymbol) return false;
    // Round ends and joins reach a little past the symbol's grid.
    const int margin = 2 + static_cast<int>(std::ceil(std::max(width, height) / 8));
    const double left = std::floor(x) - margin, top = std::floor(y) - margin;
    Key key{std::string(name), weight, color, box.width, box.height, m.xx, m.yy, x - std::floor(x), y - std::floor(y)};

    cairo_surface_t* surface = nullptr;
    if (!surfaces_.find(key, surface)) {
        surface = draw(key, static_cast<int>(std::ceil(x + width)) + margin - static_cast<int>(left),
                       static_cast<int>(std::ceil(y + height)) + margin - static_cast<int>(top), margin);
        if (!surface) return false;
        ++drawings_;
        surfaces_.keep(std::move(key), surface);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface, left, top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, context.alpha());
    cairo_restore(cr);
    return true;
}

} // namespace orvane::platform::ui::detail

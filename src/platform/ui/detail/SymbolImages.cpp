#include "platform/ui/detail/SymbolImages.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/IconPainter.h"
#include "platform/ui/detail/DrawSignature.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace orvane::platform::ui::detail {

namespace {
// A few hundred symbols of a window's size.
constexpr std::size_t symbolBudget = 2u * 1024 * 1024;
// What one kept symbol may take of it: a symbol of 48 points at scale 2 with room for its round
// ends, or about 180 pixels square.
constexpr std::size_t largestKept = symbolBudget / 16;
constexpr double largestSymbol = 512;

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}
} // namespace

SymbolImages::SymbolImages() : surfaces_(symbolBudget) {}

SymbolImages& SymbolImages::shared() {
    static SymbolImages images;
    return images;
}

std::size_t SymbolImages::KeyHash::operator()(const Key& key) const {
    // Plus zero: a -0 equals its 0, and must hash as it does.
    return DrawSignature()
        .add(std::string_view(key.name))
        .add(static_cast<int>(key.weight))
        .add(RGBA{key.color.r + 0.0, key.color.g + 0.0, key.color.b + 0.0, key.color.a + 0.0})
        .add(key.width + 0.0)
        .add(key.height + 0.0)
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
    cairo_matrix_init(&m, key.scaleX, 0, 0, key.scaleY, margin + double(key.phaseX) / phaseSteps, margin + double(key.phaseY) / phaseSteps);
    cairo_set_matrix(cr, &m);
    cairo_set_source_rgba(cr, key.color.r, key.color.g, key.color.b, key.color.a);
    DrawContext context(cr, key.scaleX);
    IconPainter::paint(context, key.name, Rect(0, 0, key.width, key.height), key.weight);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

bool SymbolImages::paint(DrawContext& context, std::string_view name, const Rect& box, FontWeight weight, const RGBA& color) {
    if (!keeping_) return false;
    cairo_t* cr = context.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double deviceScaleX = 1, deviceScaleY = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &deviceScaleX, &deviceScaleY);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0 && m.yy > 0) || deviceScaleX != 1 || deviceScaleY != 1) return false;
    const double x = m.xx * box.x + m.x0, y = m.yy * box.y + m.y0;
    const double width = box.width * m.xx, height = box.height * m.yy;
    if (!finite({x, y, width, height, m.xx, m.yy, color.r, color.g, color.b, color.a}) || width > largestSymbol ||
        height > largestSymbol)
        return false;
    // The place on the device to the nearest step: the whole pixel it lies in, and the steps past it.
    const double stepsX = std::round(x * phaseSteps), stepsY = std::round(y * phaseSteps);
    const double pixelX = std::floor(stepsX / phaseSteps), pixelY = std::floor(stepsY / phaseSteps);
    Key key{std::string(name), weight, color, box.width, box.height, m.xx, m.yy,
            static_cast<int>(stepsX - pixelX * phaseSteps), static_cast<int>(stepsY - pixelY * phaseSteps)};
    // Round ends and joins reach a little past the symbol's grid.
    const int margin = 2 + static_cast<int>(std::ceil(std::max(width, height) / 8));
    const int surfaceWidth = static_cast<int>(std::ceil(double(key.phaseX) / phaseSteps + width)) + 2 * margin;
    const int surfaceHeight = static_cast<int>(std::ceil(double(key.phaseY) / phaseSteps + height)) + 2 * margin;
    if (static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, surfaceWidth)) * surfaceHeight > largestKept)
        return false;

    cairo_surface_t* surface = nullptr;
    cairo_surface_t* owned = nullptr;   // a surface the cache would not keep
    if (surfaces_.find(key, surface)) {
        ++hits_;
    } else {
        surface = draw(key, surfaceWidth, surfaceHeight, margin);
        if (!surface) return false;
        ++drawings_;
        if (!surfaces_.keep(std::move(key), surface)) owned = surface;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface, pixelX - margin, pixelY - margin);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, context.alpha());
    cairo_restore(cr);
    if (owned) cairo_surface_destroy(owned);
    return true;
}

} // namespace orvane::platform::ui::detail

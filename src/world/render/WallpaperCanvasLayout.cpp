/*
 * Limits a display's island layout, snaps it to the standard island's cell width and computes the
 * rectangle the island fills. Normalising clamps first, then measures frames through islandFrame,
 * so both share one set of size rules. The JSON functions store the five fields as they are, so
 * limits take effect only when a caller clamps or normalises.
 */
#include "world/render/WallpaperCanvasLayout.h"

#include "platform/foundation/Json.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

namespace {

// Not-a-number and negatives go to 0, then anything above 1 to 1.
double clampedFraction(double value) {
    double v = value >= 0 ? value : 0;
    return v > 1 ? 1 : v;
}

double clampedWidthFraction(double value) {
    // NaN fails this comparison and so takes the lower limit; std::min on its own would not catch
    // it.
    double v = value >= WallpaperCanvasLayout::minimumWidthFraction ? value : WallpaperCanvasLayout::minimumWidthFraction;
    return std::min(v, WallpaperCanvasLayout::maximumWidthFraction);
}

std::int64_t clampedGridSize(std::int64_t count) {
    return std::clamp(count, WallpaperCanvasLayout::minimumGridSize, WallpaperCanvasLayout::maximumGridSize);
}

// The nearest whole number of cells, halves away from zero, within the grid limits. The quotient
// is finite and positive here, but a range check keeps the conversion defined whatever comes in.
std::int64_t cellCount(double quotient) {
    double rounded = std::round(quotient);
    // Negated so that NaN also ends at the smallest grid instead of reaching the cast.
    if (!(rounded >= static_cast<double>(WallpaperCanvasLayout::minimumGridSize)))
        return WallpaperCanvasLayout::minimumGridSize;
    if (rounded > static_cast<double>(WallpaperCanvasLayout::maximumGridSize))
        return WallpaperCanvasLayout::maximumGridSize;
    return static_cast<std::int64_t>(rounded);
}

double clampedSnapFraction(double value) {
    return std::clamp(value, WallpaperCanvasLayout::minimumWidthFraction, WallpaperCanvasLayout::maximumWidthFraction);
}

} // namespace

WallpaperCanvasLayout WallpaperCanvasLayout::clamped() const {
    return {clampedFraction(centerX), clampedFraction(centerY), clampedWidthFraction(widthFraction),
            clampedGridSize(gridColumns), clampedGridSize(gridRows)};
}

WallpaperCanvasLayout WallpaperCanvasLayout::normalized(double width, double height) const {
    WallpaperCanvasLayout layout = clamped();
    if (!(width > 0 && height > 0)) return layout;
    double unit = standard().islandFrame(width, height).width / 20;
    if (!(unit > 0)) return layout;

    double w1 = layout.islandFrame(width, height).width;
    std::int64_t k1 = cellCount(w1 / unit);
    double f1 = clampedSnapFraction(unit * static_cast<double>(k1) / width);
    // The grid changes the aspect and with it the width that the area's height allows, so the
    // count is taken again from a frame with the snapped grid.
    WallpaperCanvasLayout probe{layout.centerX, layout.centerY, f1, k1, k1};
    double w2 = probe.islandFrame(width, height).width;
    std::int64_t k = cellCount(w2 / unit);
    return {layout.centerX, layout.centerY, clampedSnapFraction(unit * static_cast<double>(k) / width), k, k};
}

CanvasRect WallpaperCanvasLayout::islandFrame(double width, double height) const {
    if (!(width > 0 && height > 0)) return {};
    // Computed in floating point so that no grid count, however large, can overflow the sum.
    double n = static_cast<double>(std::max<std::int64_t>(gridColumns, 1)) +
               static_cast<double>(std::max<std::int64_t>(gridRows, 1));
    double aspect = 2 * n / (n + 1);
    // The smaller of two widths wins: the requested share of the area, or the width at which the
    // frame is 0.94 of the area's height.
    double frameWidth = std::min(width * std::min(widthFraction, maximumWidthFraction), height * 0.94 * aspect);
    double frameHeight = frameWidth / aspect;
    // Half the frame as fractions of the area. They stay at or below 0.48 and 0.47, so the
    // centre's lower bound cannot pass its upper one. With hx 0.41, a centerX of 0.9 is pulled
    // back to 0.59 and the frame ends at the area's edge.
    double hx = frameWidth / width / 2;
    double hy = frameHeight / height / 2;
    double cx = std::min(std::max(centerX, hx), 1 - hx);
    double cy = std::min(std::max(centerY, hy), 1 - hy);
    return {width * cx - frameWidth / 2, height * cy - frameHeight / 2, frameWidth, frameHeight};
}

WallpaperCanvasLayout WallpaperCanvasLayout::fromJSON(const Json& json) {
    ObjectReader r(json, "WallpaperCanvasLayout");
    return {r.required<double>("centerX"), r.required<double>("centerY"), r.required<double>("widthFraction"),
            r.required<std::int64_t>("gridColumns"), r.required<std::int64_t>("gridRows")};
}

Json WallpaperCanvasLayout::toJSON() const {
    return ObjectWriter("WallpaperCanvasLayout")
        .set("centerX", centerX)
        .set("centerY", centerY)
        .set("widthFraction", widthFraction)
        .set("gridColumns", gridColumns)
        .set("gridRows", gridRows)
        .take();
}

} // namespace orvane

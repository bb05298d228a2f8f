#pragma once

// Where the island sits on one display: its centre and width as fractions of the area, and its
// terrain grid. Stored per display in the wallpaper settings; the renderer normalises it for its
// view size and lays the island out in the resulting frame.

#include "platform/foundation/JsonFwd.h"
#include "world/render/CanvasRect.h"

#include <cstdint>

namespace orvane {

struct WallpaperCanvasLayout {
    double centerX = 0.5;
    double centerY = 0.5;
    double widthFraction = 0.82;
    std::int64_t gridColumns = 20;
    std::int64_t gridRows = 20;

    bool operator==(const WallpaperCanvasLayout&) const = default;

    static constexpr double minimumWidthFraction = 0.2;
    static constexpr double maximumWidthFraction = 0.96;
    static constexpr std::int64_t minimumGridSize = 12;
    static constexpr std::int64_t maximumGridSize = 40;

    // Centre 0.5 × 0.5, width 0.82, 20 × 20: a display without a saved layout, and the reference
    // island whose cell width normalisation snaps to.
    static WallpaperCanvasLayout standard() { return {}; }

    // Within the limits: centre 0 … 1 and width 0.2 … 0.96 (NaN goes to the lower limit), grid
    // 12 … 40 each way. Nothing is snapped.
    WallpaperCanvasLayout clamped() const;
    // Clamped, and for a positive size snapped to a square grid whose cells are as wide as those
    // of the standard island in that size; the centre never moves.
    WallpaperCanvasLayout normalized(double width, double height) const;
    // The island's rectangle in a width × height area, aspect 2n / (n + 1) for n = columns + rows,
    // kept inside the area; empty for a size that is not positive.
    CanvasRect islandFrame(double width, double height) const;

    // All five keys required, no limits applied.
    static WallpaperCanvasLayout fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

/*
 * Turns a screen's visible frame into the room a surface may take, and caps that room at the
 * panel's full size when a view asks.
 */
#include "ui/timer/TimerSurfaceLimits.h"

#include <algorithm>
#include <cmath>

namespace orvane {

void TimerSurfaceLimits::updateAvailableSize(const std::optional<platform::display::Rect>& visibleFrame,
                                             double verticalInset) {
    if (!visibleFrame) return;
    // A NaN passes through std::max because it is the first argument, so the finite test below
    // still catches it.
    double width = std::max(visibleFrame->width - 40, 1.0);
    double height = std::max(visibleFrame->height - verticalInset, 1.0);
    // A screen that reports nonsense must not make the surfaces unsizeable.
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    availableSize.set({width, height});
}

platform::display::Size TimerSurfaceLimits::maximumPanelSize(bool showsTaskRow) const {
    const auto& available = availableSize.get();
    return {std::min(available.width, 380.0), std::min(available.height, showsTaskRow ? 600.0 : 556.0)};
}

} // namespace orvane

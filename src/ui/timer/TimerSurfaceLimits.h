#pragma once

// The room a timer surface (the tray popover, the quick focus panel) may take on its screen, and
// whether it is on screen. The window that hosts the surface feeds it from the screen's visible
// frame; the views read it to cap their size. One instance per window.

#include "platform/display/Geometry.h"
#include "platform/observe/Published.h"

#include <optional>

namespace orvane {

class TimerSurfaceLimits {
public:
    platform::Published<bool> isPresented{false};
    platform::Published<platform::display::Size> availableSize{{440, 600}};

    // The visible frame of the surface's screen, less 40 points of width and `verticalInset` of
    // height, each at least 1. No frame changes nothing; an unchanged result publishes nothing.
    void updateAvailableSize(const std::optional<platform::display::Rect>& visibleFrame, double verticalInset);

    // At most 380 wide and 556 high, or 600 high when the task row is shown.
    platform::display::Size maximumPanelSize(bool showsTaskRow) const;
};

} // namespace orvane

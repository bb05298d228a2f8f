#pragma once

#include "platform/display/Geometry.h"

namespace orvane {

// Where the companion stands: the box beside which the Quick Focus panel opens, and the visible
// frame of the screen it is on, which the panel must stay inside. Screen space.
struct QuickFocusWindowAnchor {
    platform::display::Rect frame;
    platform::display::Rect visibleFrame;
    bool operator==(const QuickFocusWindowAnchor&) const = default;
};

} // namespace orvane

#pragma once

#include "platform/display/Geometry.h"

namespace orvane {

// Where the quick focus panel opens from: the rectangle it sits above (screen space) and the
// visible frame of that rectangle's screen, which the panel stays inside.
struct QuickFocusWindowAnchor {
    platform::display::Rect frame;
    platform::display::Rect visibleFrame;
    bool operator==(const QuickFocusWindowAnchor&) const = default;
};

} // namespace orvane

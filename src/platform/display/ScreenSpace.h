#pragma once

#include "platform/display/Geometry.h"

namespace orvane::platform::display {

// Converts between the display server's root coordinates (origin at the top-left of the whole
// desktop, y down) and screen space (origin at the bottom-left of the primary monitor, y up).
// This conversion happens at the display edge only; everything above it speaks screen space.
class ScreenSpace {
public:
    ScreenSpace() = default;
    // `primaryInRoot`: the primary monitor's rectangle in root coordinates.
    explicit ScreenSpace(const Rect& primaryInRoot) : primary_(primaryInRoot) {}

    Point pointFromRoot(Point root) const { return {root.x - primary_.x, primary_.maxY() - root.y}; }
    Point pointToRoot(Point screen) const { return {screen.x + primary_.x, primary_.maxY() - screen.y}; }
    Rect rectFromRoot(const Rect& root) const {
        return {root.x - primary_.x, primary_.maxY() - root.maxY(), root.width, root.height};
    }
    Rect rectToRoot(const Rect& screen) const {
        return {screen.x + primary_.x, primary_.maxY() - screen.maxY(), screen.width, screen.height};
    }
    // A point inside a window (top-left origin, y down) whose frame is `frame`, in screen space.
    static Point windowToScreen(const Rect& frame, Point inWindow) {
        return {frame.x + inWindow.x, frame.maxY() - inWindow.y};
    }
    static Point screenToWindow(const Rect& frame, Point screen) {
        return {screen.x - frame.x, frame.maxY() - screen.y};
    }

    const Rect& primaryInRoot() const { return primary_; }

private:
    Rect primary_;
};

} // namespace orvane::platform::display

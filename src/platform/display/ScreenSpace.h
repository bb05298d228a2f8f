#pragma once

#include "platform/display/Geometry.h"

namespace orvane::platform::display {

// Converts between the display server's root coordinates (device pixels, origin at the top-left of
// the whole desktop, y down) and screen space (points, origin at the bottom-left of the primary
// monitor, y up). A point is `scale` pixels. This conversion happens at the display edge only;
// everything above it speaks screen space.
class ScreenSpace {
public:
    ScreenSpace() = default;
    // `primaryInRoot`: the primary monitor's rectangle in root coordinates.
    explicit ScreenSpace(const Rect& primaryInRoot, double scale = 1) : primary_(primaryInRoot), scale_(scale) {}

    Point pointFromRoot(Point root) const { return {(root.x - primary_.x) / scale_, (primary_.maxY() - root.y) / scale_}; }
    Point pointToRoot(Point screen) const { return {screen.x * scale_ + primary_.x, primary_.maxY() - screen.y * scale_}; }
    Rect rectFromRoot(const Rect& root) const {
        return {(root.x - primary_.x) / scale_, (primary_.maxY() - root.maxY()) / scale_, root.width / scale_,
                root.height / scale_};
    }
    Rect rectToRoot(const Rect& screen) const {
        return {screen.x * scale_ + primary_.x, primary_.maxY() - screen.maxY() * scale_, screen.width * scale_,
                screen.height * scale_};
    }
    double scale() const { return scale_; }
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
    double scale_ = 1;
};

} // namespace orvane::platform::display

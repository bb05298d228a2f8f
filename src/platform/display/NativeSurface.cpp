/*
 * Keeps a surface's window, frame and visibility, and calls the update hook only when one of them
 * changes.
 */
#include "platform/display/NativeSurface.h"

#include "platform/display/Window.h"

#include <cmath>

namespace orvane::platform::display {

NativeSurface::~NativeSurface() = default;

bool NativeSurface::accepts(Window& window) const { return !window.isClosed(); }

void NativeSurface::place(Window* window, const Rect& frame) {
    if (window && !accepts(*window)) return;
    bool finite = std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
                  std::isfinite(frame.height);
    // A non-finite frame is stored as a default Rect, while the window is still taken.
    Rect placed = window && finite ? frame : Rect{};
    auto current = window_.lock();
    // A destroyed window locks to null, so it compares equal to no window.
    if (current.get() == window && placed == frame_) return;
    window_ = window ? window->weak_from_this() : std::weak_ptr<Window>();
    frame_ = placed;
    update();
}

void NativeSurface::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    update();
}

} // namespace orvane::platform::display

#pragma once

#include "platform/display/Geometry.h"

#include <cstdint>
#include <memory>

namespace orvane::platform::display {

class Window;

// A rectangle of one of the program's windows given over to another program's window: the
// web-view process shows its page there. On the X server it is a child window of its own that the
// other program embeds into (XEmbed); moving it to another of our windows reparents it, so what it
// shows lives on, and a surface in no window is kept off screen rather than destroyed. The
// headless host only keeps its place and visibility. Main thread only.
class NativeSurface {
public:
    NativeSurface() = default;
    virtual ~NativeSurface();
    NativeSurface(const NativeSurface&) = delete;
    NativeSurface& operator=(const NativeSurface&) = delete;

    // The id another program embeds into (an X window id); 0 where nothing can be embedded.
    virtual std::uint64_t embedID() const { return 0; }

    // Puts the surface over `frame` (window points) of `window`; a null window takes it out of
    // every window. A window of another host is ignored.
    void place(Window* window, const Rect& frame);
    // Shown or not; a surface in no window never shows.
    void setVisible(bool visible);

    // The window it is in (none when out of every window or that window closed).
    std::shared_ptr<Window> window() const { return window_.lock(); }
    const Rect& frame() const { return frame_; }
    bool isVisible() const { return visible_; }

protected:
    // Whether the surface can live in `window` (the same host).
    virtual bool accepts(Window& window) const;
    // The window, frame or visibility changed: carry it out.
    virtual void update() {}

private:
    std::weak_ptr<Window> window_;
    Rect frame_;
    bool visible_ = false;
};

} // namespace orvane::platform::display

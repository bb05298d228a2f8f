#pragma once

#include "platform/scene/CairoFwd.h"
#include "platform/scene/Rect.h"

#include <functional>

namespace orvane::platform::scene {

// Where a frame ticker draws: a window's back buffer, an offscreen image, a test fake.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    // The surface to draw the next frame into (sized in device pixels), or null when no buffer is
    // free; the frame is then skipped.
    virtual cairo_surface_t* nextFrame() = 0;
    // Whether the surface `nextFrame` just returned still holds the last frame presented through
    // this target, untouched: then only the pixels that changed since are drawn into it.
    virtual bool holdsLastFrame() const { return false; }
    // Whether the surfaces `nextFrame` returns are kept from frame to frame (an ARGB32 image the
    // target does not draw into itself): the ticker's renderer then takes the surface as its own
    // kept frame and draws the changes straight into it, rather than keeping a copy of its own.
    virtual bool keepsFrame() const { return false; }
    // Shows the frame just drawn. `changed` bounds the pixels that differ from the frame drawn
    // before it (device pixels from the top left, rows down; empty when nothing changed), so the
    // target can show just those. `presented` must be called exactly once, from any thread, when
    // the target is done with the frame; until then the frame counts as in flight.
    virtual void present(const Rect& changed, std::function<void()> presented) = 0;
};

} // namespace orvane::platform::scene

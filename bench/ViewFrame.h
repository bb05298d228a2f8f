#pragma once

// One frame of a view graph as a window draws it: the image cleared, then the whole tree drawn;
// and the pointer events a measurement sends it.

#include "platform/ui/ViewGraph.h"

#include <cairo.h>

namespace orvane::bench {

inline void drawFrame(platform::ui::ViewGraph& graph, cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    graph.render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// A pointer event at `at` (window and screen alike); a press or release is of the left button.
inline platform::display::PointerEvent pointerAt(platform::display::PointerEvent::Kind kind, platform::ui::Point at) {
    platform::display::PointerEvent e;
    e.kind = kind;
    e.location = e.screenLocation = at;
    if (kind != platform::display::PointerEvent::Kind::move) {
        e.button = platform::display::PointerButton::left;
        e.clickCount = 1;
    }
    return e;
}

} // namespace orvane::bench

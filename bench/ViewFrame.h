#pragma once

// One frame of a view graph as a window draws it: the image cleared, then the whole tree drawn.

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

} // namespace orvane::bench

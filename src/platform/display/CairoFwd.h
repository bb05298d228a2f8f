#pragma once

// Cairo's handle types, declared without pulling cairo.h into our headers. The declarations match
// cairo.h's own, so a .cpp may include both.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

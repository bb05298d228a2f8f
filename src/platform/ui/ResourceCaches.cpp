#include "platform/ui/ResourceCaches.h"

#include "platform/ui/detail/ImageCache.h"
#include "platform/ui/detail/TextEngine.h"

#include <cairo.h>
#include <glib.h>

namespace orvane::platform::ui {

namespace {

// cairo keeps the last fonts nobody holds any more (256 of them), each with the glyphs it drew, in
// case they are asked for again: after the laid-out texts let go of the dashboard's fonts, these
// held a few megabytes, scattered through the heap. Fonts made and let go at once, which draw
// nothing, push them out; fonts still in use are never among them.
void pushOutFontsLetGo() {
    constexpr int keptByCairo = 256;
    cairo_font_face_t* face = cairo_toy_font_face_create("", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    for (int i = 0; i < keptByCairo; ++i) {
        // Sizes no text asks for, each its own font.
        cairo_matrix_t size;
        cairo_matrix_init_scale(&size, 1 + i / 1024.0, 1 + i / 1024.0);
        cairo_scaled_font_destroy(cairo_scaled_font_create(face, &size, &identity, options));
    }
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
}

} // namespace

void purgeResourceCaches() {
    detail::TextEngine::shared().purge();
    detail::ImageCache::shared().clear();
    pushOutFontsLetGo();
}

void takeGLibSlicesFromMalloc(int, char**, char**) {
    // Only sets GLib's configuration, so calling it before GLib's initializer is sound. The G_SLICE
    // variable would do the same, but the C library sets the environment up again after this runs.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    g_slice_set_config(G_SLICE_CONFIG_ALWAYS_MALLOC, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

} // namespace orvane::platform::ui

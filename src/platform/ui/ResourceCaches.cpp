#include "platform/ui/ResourceCaches.h"

#include "platform/ui/detail/ImageCache.h"
#include "platform/ui/detail/SymbolImages.h"
#include "platform/ui/detail/TextEngine.h"

#include <cairo.h>
#include <glib.h>

#include <array>

namespace orvane::platform::ui {

namespace {

// cairo keeps the last fonts nobody holds any more (256 of them), each with the glyphs it drew, in
// case they are asked for again: after the laid-out texts let go of the dashboard's fonts, these
// held a few megabytes, scattered through the heap. Fonts of our own that draw nothing push them
// out: let go together, they fill that list, and asked for again at once, they come back out of it
// as they were. They are made once and held for good: made afresh at every purge, they were made
// among the pages the closed window had just freed, and each purge left them on pages of their
// own, so that the resident heap grew with every window closed.
void pushOutFontsLetGo() {
    constexpr int keptByCairo = 256;
    static cairo_font_face_t* const face = cairo_toy_font_face_create("", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    static cairo_font_options_t* const options = cairo_font_options_create();
    auto ours = [](int i) {
        // Sizes no text asks for, each its own font.
        cairo_matrix_t identity, size;
        cairo_matrix_init_identity(&identity);
        cairo_matrix_init_scale(&size, 1 + i / 1024.0, 1 + i / 1024.0);
        return cairo_scaled_font_create(face, &size, &identity, options);
    };
    // One more than cairo keeps, since the font asked for last is held by cairo itself and never
    // joins the list.
    static std::array<cairo_scaled_font_t*, keptByCairo + 1> held = [&] {
        std::array<cairo_scaled_font_t*, keptByCairo + 1> fonts{};
        for (int i = 0; i < keptByCairo + 1; ++i) fonts[i] = ours(i);
        return fonts;
    }();
    // The font cairo holds as asked for last becomes one of ours, so that the one it held before
    // joins the list and is pushed out with the rest.
    cairo_scaled_font_destroy(ours(0));
    for (cairo_scaled_font_t* font : held) cairo_scaled_font_destroy(font);
    for (int i = 0; i < keptByCairo + 1; ++i) held[i] = ours(i);
}

} // namespace

void purgeResourceCaches() {
    detail::TextEngine::shared().purge();
    detail::ImageCache::shared().clear();
    detail::SymbolImages::shared().clear();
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

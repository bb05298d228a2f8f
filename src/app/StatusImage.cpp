/*
 * Paints the status icon with cairo and picks the icon's name in a theme folder. paint() draws the
 * PNG, or a symbol when that cannot be used, adds the notice dot if there is one, and then uses
 * the drawing only as a mask for the colour it is given.
 */
#include "app/StatusImage.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/IconPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace orvane {

StatusImage::Source StatusImage::source() const {
    std::error_code error;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    return !iconFile.empty() && std::filesystem::is_regular_file(iconFile, error) ? Source::asset : Source::symbol;
}

std::string StatusImage::symbolicIconName(const std::filesystem::path& theme) const {
    if (theme.empty()) return "";
    std::string name = hasNotice ? "orvane-tray-notice-symbolic" : "orvane-tray-symbolic";
    std::error_code error;
    return std::filesystem::is_regular_file(theme / "hicolor/scalable/status" / (name + ".svg"), error) ? name : "";
}

void StatusImage::paint(cairo_t* cr, platform::display::Size size, platform::display::Color foreground) const {
    // The shorter edge decides, and the spare room is split evenly: in a 48 by 24 area the icon is
    // 24 wide and starts 12 from the left.
    double scale = std::min(size.width, size.height) / side;
    // Written as a negation so that NaN is turned away along with zero and negative sizes.
    if (!(scale > 0)) return;
    cairo_save(cr);
    cairo_translate(cr, (size.width - side * scale) / 2, (size.height - side * scale) / 2);
    cairo_scale(cr, scale, scale);

    // Only the icon's shape counts (a template image): drawn in a group, then used as the mask of
    // the foreground colour.
    cairo_push_group(cr);
    // Stays false when the PNG is absent, cannot be decoded or has no pixels, and the symbol is
    // drawn instead.
    bool drawn = false;
    if (source() == Source::asset) {
        cairo_surface_t* image = cairo_image_surface_create_from_png(iconFile.c_str());
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
            if (w > 0 && h > 0) {
                cairo_save(cr);
                // Each axis has its own factor, so an image that is not square is stretched to
                // fill the square.
                cairo_scale(cr, side / w, side / h);
                cairo_set_source_surface(cr, image, 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                cairo_paint(cr);
                cairo_restore(cr);
                drawn = true;
            }
        }
        cairo_surface_destroy(image);
    }
    if (!drawn) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        platform::ui::DrawContext context(cr, scale);
        platform::ui::IconPainter::paint(context, "scope", {0, 0, side, side}, platform::ui::FontWeight::medium);
    }
    if (hasNotice) {
        // A ring cut out of the icon, and the dot inside it.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // Drops any path left over from the icon, which the fill would otherwise clear as well.
        cairo_new_path(cr);
        cairo_arc(cr, 15, 4, 4, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // Radius 2.5 inside the cleared 4 leaves a gap 1.5 units wide around the dot.
        cairo_arc(cr, 15, 4, 2.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // The clearing above touched only this group, not what was already on the target. The popped
    // pattern belongs to this method and is destroyed after use.
    cairo_pattern_t* shape = cairo_pop_group(cr);
    cairo_set_source_rgba(cr, foreground.red, foreground.green, foreground.blue, foreground.alpha);
    cairo_mask(cr, shape);
    cairo_pattern_destroy(shape);
    cairo_restore(cr);
}

} // namespace orvane

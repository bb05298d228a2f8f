/*
 * Draws a small file dialog with cairo and Pango and edits its single path from key events.
 * Return, keypad Enter and a left click on the accept button all end in accept(), which asks the
 * validator first and then either shows its error or hands the path on. Escape and the cancel
 * button only call onCancel. Edits change path_ and request a redraw, and draw() rebuilds the
 * whole picture from the current strings.
 */
#include "platform/system/detail/PathDialogContent.h"

#include <cairo.h>
#include <pango/pangocairo.h>

namespace orvane::platform::system::detail {

using display::Rect;

namespace {

// draw() and pointerEvent() share these rectangles, so a moved button keeps its click area. The
// field and the accept button both end at x = 460, 20 short of the 480 width.
const Rect fieldRect{20, 48, 440, 30};
const Rect cancelRect{260, 114, 90, 30};
const Rect acceptRect{370, 114, 90, 30};

void text(cairo_t* cr, const std::string& s, double x, double y, double size, bool bold, double width = -1) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "Sans");
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, s.c_str(), -1);
    if (width > 0) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        // Cutting at the start keeps the end of a long path in view, where typing and erasing
        // happen.
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START);
    }
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

void button(cairo_t* cr, const Rect& r, const std::string& label, bool primary) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    if (primary) cairo_set_source_rgb(cr, 0.24, 0.52, 0.36);
    else cairo_set_source_rgb(cr, 0.86, 0.84, 0.8);
    cairo_fill(cr);
    if (primary) cairo_set_source_rgb(cr, 1, 1, 1);
    else cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 13px");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, label.c_str(), -1);
    int w, h;
    pango_layout_get_pixel_size(layout, &w, &h);
    // Centres the label: one of 50 by 16 pixels in cancelRect starts at x = 260 + 20 and y = 114 +
    // 7.
    cairo_move_to(cr, r.x + (r.width - w) / 2, r.y + (r.height - h) / 2);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

// Removes the last UTF-8 character.
void eraseLast(std::string& s) {
    // On an empty string, size() - 1 would wrap round to a huge index.
    if (s.empty()) return;
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) --i;
    // For "é" (0xC3 0xA9) the loop steps back over the continuation byte 0xA9 to index 0, so both
    // bytes go.
    s.erase(i);
}

} // namespace

PathDialogContent::PathDialogContent(std::string title, std::string path, std::string acceptLabel)
    : title_(std::move(title)), path_(std::move(path)), acceptLabel_(std::move(acceptLabel)) {}

void PathDialogContent::accept() {
    // Without a validator every path is accepted, even an empty one.
    std::string problem = validate ? validate(path_) : std::string();
    if (!problem.empty()) {
        error_ = problem;
        setNeedsDisplay();
        return;
    }
    if (onAccept) onAccept(path_);
}

void PathDialogContent::draw(cairo_t* cr, const Rect&, double) {
    cairo_set_source_rgb(cr, 0.96, 0.92, 0.85);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    text(cr, title_, 20, 16, 15, true, 440);
    cairo_rectangle(cr, fieldRect.x, fieldRect.y, fieldRect.width, fieldRect.height);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Keeps the rectangle as the current path, so that the stroke below can outline it.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    // The bar stands for the caret, which is always at the end.
    text(cr, path_ + "|", fieldRect.x + 8, fieldRect.y + 6, 14, false, fieldRect.width - 16);
    if (!error_.empty()) {
        cairo_set_source_rgb(cr, 0.72, 0.16, 0.12);
        text(cr, error_, 20, 84, 12, false, 440);
    }
    button(cr, cancelRect, "Cancel", false);
    button(cr, acceptRect, acceptLabel_, true);
}

void PathDialogContent::pointerEvent(const display::PointerEvent& e) {
    if (e.kind != display::PointerEvent::Kind::release || e.button != display::PointerButton::left) return;
    if (acceptRect.contains(e.location)) accept();
    else if (cancelRect.contains(e.location) && onCancel) onCancel();
}

bool PathDialogContent::keyEvent(const display::KeyEvent& e) {
    if (e.kind != display::KeyEvent::Kind::press) return false;
    switch (e.keysym) {
    case display::keys::returnKey:
    case display::keys::keypadEnter: accept(); return true;
    case display::keys::escape:
        if (onCancel) onCancel();
        return true;
    case display::keys::backSpace:
        eraseLast(path_);
        setNeedsDisplay();
        return true;
    default: break;
    }
    if (e.text.empty()) return false;
    path_ += e.text;
    setNeedsDisplay();
    return true;
}

} // namespace orvane::platform::system::detail

// The pointer's shapes over the program's windows: cursors from the desktop's cursor theme, by the
// names themes carry, with the classic X cursor font where the theme has none of them.

#include "platform/display/detail/X11Internal.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <array>
#include <cstdlib>

namespace orvane::platform::display {

namespace {

struct ShapeCursor {
    PointerShape shape;
    // The names themes use for it, the freedesktop name first (older themes carry only the
    // names of the X cursor font).
    std::array<const char*, 3> names;
    unsigned fontShape;
    const char* fontName;
};

constexpr std::array<ShapeCursor, 6> shapeCursors{{
    {PointerShape::arrow, {"default", "left_ptr", nullptr}, XC_left_ptr, "left_ptr"},
    {PointerShape::pointingHand, {"pointer", "hand2", "pointing_hand"}, XC_hand2, "hand2"},
    {PointerShape::iBeam, {"text", "xterm", "ibeam"}, XC_xterm, "xterm"},
    {PointerShape::resizeLeftRight, {"ew-resize", "sb_h_double_arrow", "h_double_arrow"}, XC_sb_h_double_arrow, "sb_h_double_arrow"},
    {PointerShape::resizeUpDown, {"ns-resize", "sb_v_double_arrow", "v_double_arrow"}, XC_sb_v_double_arrow, "sb_v_double_arrow"},
    {PointerShape::closedHand, {"grabbing", "closedhand", "fleur"}, XC_fleur, "fleur"},
}};

const ShapeCursor& cursorOf(PointerShape shape) {
    for (const auto& c : shapeCursors)
        if (c.shape == shape) return c;
    return shapeCursors.front();
}

} // namespace

Cursor X11Host::Impl::cursorFor(PointerShape shape) {
    if (!pointerTheme) followPointerTheme();
    const ShapeCursor& wanted = cursorOf(shape);
    const std::string& theme = pointerTheme->name;
    const int size = pointerTheme->size > 0 ? pointerTheme->size : defaultCursorSize;
    auto key = std::make_tuple(std::string(wanted.names.front()), theme, size);
    if (auto found = cursors.find(key); found != cursors.end()) return found->second;

    Cursor cursor = None;
    const char* name = nullptr;
    for (const char* candidate : wanted.names) {
        if (!candidate) break;
        // The theme and the themes it inherits from, then the "default" theme.
        XcursorImages* images = XcursorLibraryLoadImages(candidate, theme.empty() ? nullptr : theme.c_str(), size);
        if (!images) continue;
        cursor = XcursorImagesLoadCursor(display, images);
        XcursorImagesDestroy(images);
        if (cursor != None) {
            name = candidate;
            break;
        }
    }
    if (cursor == None) {
        cursor = XCreateFontCursor(display, wanted.fontShape);
        name = wanted.fontName;
    }
    // Named, so that other programs (a screen recorder, a magnifier) can tell the shape.
    if (cursor != None && hasXFixes) XFixesSetCursorName(display, cursor, name);
    cursors.emplace(std::move(key), cursor);
    return cursor;
}

void X11Host::Impl::followPointerTheme() {
    PointerTheme next = orvane::platform::display::pointerTheme(desktopSettings, std::getenv("XCURSOR_THEME"), std::getenv("XCURSOR_SIZE"));
    if (pointerTheme == next) return;
    const bool first = !pointerTheme;
    // What the cursor library takes when nothing names a size (it works one out from the
    // screen's resolution), before the program gives it one.
    if (first) defaultCursorSize = XcursorGetDefaultSize(display);
    pointerTheme = next;
    // The cursors X itself makes from the cursor font come from the same theme.
    XcursorSetTheme(display, next.name.empty() ? nullptr : next.name.c_str());
    XcursorSetDefaultSize(display, next.size > 0 ? next.size : defaultCursorSize);
    if (first) return;
    for (auto& [id, weak] : windows)
        if (auto w = weak.lock()) w->defineCursor();
    afterRequests();
}

void X11Host::Impl::freeCursors() {
    for (auto& [key, cursor] : cursors)
        if (cursor != None) XFreeCursor(display, cursor);
    cursors.clear();
}

} // namespace orvane::platform::display

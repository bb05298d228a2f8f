/*
 * Builds the starting options for each window kind: a factory takes the defaults of
 * `WindowOptions` and changes only what its kind needs, leaving the caller a plain value to
 * adjust.
 */
#include "platform/display/WindowOptions.h"

namespace orvane::platform::display {

WindowOptions WindowOptions::normal(std::string title, Size size) {
    WindowOptions o;
    o.kind = WindowKind::normal;
    o.title = std::move(title);
    o.size = size;
    return o;
}

WindowOptions WindowOptions::panel(std::string title, Size size) {
    WindowOptions o;
    o.kind = WindowKind::panel;
    o.title = std::move(title);
    o.size = size;
    o.skipTaskbar = true;
    return o;
}

WindowOptions WindowOptions::desktop(const Rect& frame) {
    WindowOptions o;
    o.kind = WindowKind::desktop;
    o.frame = frame;
    // `X11Host::createWindow` goes by `frame` when there is one and ignores `size`, so the two are
    // kept equal here.
    o.size = frame.size();
    o.ignoresInput = true;
    o.acceptsFocus = false;
    o.skipTaskbar = true;
    // The wallpaper paints every pixel; an opaque window costs no shape or blending.
    o.background = {0, 0, 0, 1};
    return o;
}

WindowOptions WindowOptions::popup(const PopupAnchor& anchor, Size size) {
    WindowOptions o;
    o.kind = WindowKind::popup;
    // `frame` stays absent: `X11Host::createWindow` looks at it first, and a set one would keep
    // the anchor from placing the popup.
    o.anchor = anchor;
    o.size = size;
    o.skipTaskbar = true;
    return o;
}

WindowOptions WindowOptions::dialog(std::string title, Size size, std::uint64_t parent) {
    WindowOptions o;
    o.kind = WindowKind::dialog;
    o.title = std::move(title);
    o.size = size;
    o.resizable = false;
    o.skipTaskbar = true;
    // Only an id: nothing here checks that the parent exists or keeps it open.
    o.transientFor = parent;
    return o;
}

} // namespace orvane::platform::display

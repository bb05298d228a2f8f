#pragma once

#include "platform/display/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::platform::display {

enum class WindowKind {
    normal,   // title bar and frame from the window manager; close requests can be refused
    panel,    // floating utility panel: no decorations, above normal windows, on all desktops
    desktop,  // behind everything (the wallpaper): sticky, click-through, never focused
    popup,    // menus, popovers, tooltips: placed by us, closed by an outside click or Escape
    dialog,   // alerts and sheets: a title bar that only moves and closes, modal for the window they
              // belong to (or, with none, for the program) and kept above it
};

enum class WindowLevel {
    normal,
    floating,  // above normal windows
    status,    // above floating windows too
    desktop,   // below everything
};

enum class Appearance { system, light, dark };

// Which side of its anchor a popup opens on (it flips when that side has no room).
enum class PopupEdge { below, above, left, right };

struct PopupAnchor {
    Rect rect;  // screen space
    PopupEdge edge = PopupEdge::below;
    double gap = 0;
};

enum class DismissReason { outsideClick, escape };

struct WindowOptions {
    WindowKind kind = WindowKind::normal;
    std::string title;
    // Screen space. Absent: `size`, centred in the primary screen's visible frame (popups: placed
    // by `anchor`).
    std::optional<Rect> frame{};
    Size size{400, 300};
    std::optional<Size> minSize{};
    std::optional<Size> maxSize{};
    bool resizable = true;
    // Normal windows: whether the window manager offers to minimise it.
    bool miniaturizable = true;
    // Per-pixel transparency (an ARGB visual; cut to shape where no compositor runs).
    bool transparent = false;
    // Painted under the content before each draw; transparent windows usually keep it clear.
    Color background{1, 1, 1, 1};
    // False for panels that must not take the keyboard when clicked (the companion).
    bool acceptsFocus = true;
    // The panel is ordered out when another program becomes active.
    bool hidesOnDeactivate = false;
    // Absent: panels and desktop windows are on all desktops, others on the current one.
    std::optional<bool> onAllDesktops{};
    // Absent: floating for panels, desktop for desktop windows, normal otherwise.
    std::optional<WindowLevel> level{};
    // Pointer events pass through to what lies below.
    bool ignoresInput = false;
    Appearance appearance = Appearance::system;
    bool skipTaskbar = false;
    // Popups: where they open. A press inside the anchor's rectangle does not dismiss the popup,
    // so the control that opened it can toggle it.
    std::optional<PopupAnchor> anchor{};
    // Popups: take the pointer and keyboard while open, so an outside click or Escape closes
    // them. Tooltips set this false.
    bool grabsInput = true;
    // Dialogs, popups: the `nativeID` of the window they belong to (0: none, a dialog or popup of
    // the program, such as the tray's).
    std::uint64_t transientFor = 0;

    static WindowOptions normal(std::string title, Size size);
    static WindowOptions panel(std::string title, Size size);
    static WindowOptions desktop(const Rect& frame);
    static WindowOptions popup(const PopupAnchor& anchor, Size size);
    // A dialog of `parent` (none: of the program), not resizable and out of taskbars.
    static WindowOptions dialog(std::string title, Size size, std::uint64_t parent = 0);
};

} // namespace orvane::platform::display

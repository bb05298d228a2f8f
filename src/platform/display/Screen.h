#pragma once

#include "platform/display/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::display {

// One monitor as the program sees it. Frames are in screen space (origin at the bottom-left of the
// primary monitor, y up).
struct Screen {
    // Names the monitor for as long as the session runs; never 0 for a real monitor.
    std::uint32_t displayNumber = 0;
    // The connector or monitor name ("HDMI-1", "DP-2"), for diagnostics.
    std::string name;
    // Names the monitor across launches, in the upper-case textual UUID form: derived from the
    // monitor's EDID, else from its connector name. Absent when neither is known.
    std::optional<std::string> uuid;
    Rect frame;
    // The frame less panels and docks (the desktop's work area).
    Rect visibleFrame;
    bool isPrimary = false;
    double backingScale = 1;
    // Physical size in millimetres when the monitor reports it.
    std::optional<Size> physicalSizeMillimetres;

    bool operator==(const Screen&) const = default;
};

// Another program's desktop window (_NET_WM_WINDOW_TYPE_DESKTOP): a file manager's or a shell's
// desktop with its icons, over the root and under every other window.
struct DesktopWindow {
    // The window's WM_CLASS: class ("Xfdesktop", "Caja", "plasmashell") and instance names.
    std::string className;
    std::string instanceName;
    Rect frame;  // screen space
    // Drawn with an alpha channel (an ARGB visual): what lies below may show through it.
    bool hasAlpha = false;

    bool operator==(const DesktopWindow&) const = default;
};

// The primary screen, else the first; none for an empty list.
std::optional<Screen> primaryScreen(const std::vector<Screen>& screens);
// The first screen whose frame contains the point.
std::optional<Screen> screenContaining(const std::vector<Screen>& screens, Point p);
// The screen whose frame overlaps `frame` most (earlier screens win ties); none when nothing
// overlaps.
std::optional<Screen> screenOverlapping(const std::vector<Screen>& screens, const Rect& frame);

} // namespace orvane::platform::display

#pragma once

// Which desktop the session runs, as XDG_CURRENT_DESKTOP names it: a list of names separated by
// colons, most specific first ("ubuntu:GNOME", "XFCE", "MATE", "KDE").

#include <string>
#include <string_view>

namespace orvane::platform {

// Whether `desktops`, such a list, names `wanted` (ASCII case aside).
bool namesDesktop(std::string_view desktops, std::string_view wanted);
// The same for this session's XDG_CURRENT_DESKTOP (unset names nothing).
bool isCurrentDesktop(std::string_view wanted);
// This session's XDG_CURRENT_DESKTOP, empty when unset.
std::string currentDesktop();
// The session runs on Wayland (the program then draws through XWayland): WAYLAND_DISPLAY is set,
// or XDG_SESSION_TYPE says so.
bool isWaylandSession();

} // namespace orvane::platform

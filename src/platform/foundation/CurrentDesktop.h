#pragma once

// Which desktop the session runs, as XDG_CURRENT_DESKTOP names it: a list of names separated by
// colons, most specific first ("ubuntu:GNOME", "XFCE", "MATE", "KDE").

#include <string_view>

namespace orvane::platform {

// Whether `desktops`, such a list, names `wanted` (ASCII case aside).
bool namesDesktop(std::string_view desktops, std::string_view wanted);
// The same for this session's XDG_CURRENT_DESKTOP (unset names nothing).
bool isCurrentDesktop(std::string_view wanted);

} // namespace orvane::platform

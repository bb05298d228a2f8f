#pragma once

// The desktop portal: where the desktop's settings and file choosers are asked for over D-Bus.

namespace orvane::platform::system::detail {

inline constexpr char portalName[] = "org.freedesktop.portal.Desktop";
inline constexpr char portalPath[] = "/org/freedesktop/portal/desktop";

} // namespace orvane::platform::system::detail

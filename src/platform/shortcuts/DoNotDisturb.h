#pragma once

// The built-in action of the shortcuts tool: switches the desktop's Do Not Disturb.
// - GNOME (named in XDG_CURRENT_DESKTOP): the setting org.gnome.desktop.notifications
//   show-banners, false while Do Not Disturb is on.
// - Elsewhere: an inhibition of org.freedesktop.Notifications where the notification server
//   offers one. Some servers end an inhibition with the connection that asked for it, so "on"
//   leaves a detached holder process that keeps its connection and cookie; "off" asks it over a
//   Unix socket in $XDG_RUNTIME_DIR/orvane-shortcuts/ to release the inhibition and leave.
// Both directions are idempotent.

#include <string>

namespace orvane::platform::shortcuts {

enum class SwitchOutcome { switched, unavailable, failed };

// `toolExecutable` is the tool's own path: the holder is that program run again.
SwitchOutcome switchDoNotDisturb(bool on, const std::string& toolExecutable);

// The holder's command, which the tool answers only with the descriptors the "on" switch hands
// over: the locked "holder.lock" as fd 3 and the readiness pipe as fd 4.
inline constexpr const char* holderCommand = "hold-inhibition";
int runInhibitionHolder();

} // namespace orvane::platform::shortcuts

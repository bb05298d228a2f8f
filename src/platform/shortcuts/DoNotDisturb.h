#pragma once

// The built-in action of the shortcuts tool: switches the desktop's Do Not Disturb.
// - The desktop's own setting, on the desktops XDG_CURRENT_DESKTOP names: GNOME's
//   org.gnome.desktop.notifications show-banners (false while Do Not Disturb is on), Xfce's
//   xfce4-notifyd /do-not-disturb (xfconf), MATE's org.mate.NotificationDaemon do-not-disturb.
//   What the user had is kept in $XDG_CONFIG_HOME/Kestrune/SavedDesktopSettings/DoNotDisturb.json
//   before the first change and put back by "off", unless the user changed the setting meanwhile.
// - Elsewhere: an inhibition of org.freedesktop.Notifications where the notification server
//   offers one. Some servers end an inhibition with the connection that asked for it, so "on"
//   leaves a detached holder process that keeps its connection and cookie; "off" asks it over a
//   Unix socket in $XDG_RUNTIME_DIR/orvane-shortcuts/ to release the inhibition and leave.
// Both directions are idempotent.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::shortcuts {

enum class SwitchOutcome { switched, unavailable, failed };

// `toolExecutable` is the tool's own path: the holder is that program run again. Where it failed
// for a reason the user can act on (a damaged file of saved settings), `problems` says so, a
// sentence for each.
SwitchOutcome switchDoNotDisturb(bool on, const std::string& toolExecutable, std::vector<std::string>* problems = nullptr);
// The tool's exit status where the switch failed for reasons the user can act on: each is a
// sentence of its own on standard error, after the tool's name ("orvane-shortcuts: The saved …").
inline constexpr int explainedFailureStatus = 3;
inline constexpr std::string_view messagePrefix = "orvane-shortcuts: ";
// Whether this desktop offers a way at all (asks the notification server when it must): the tool
// answers it under `focusAvailableCommand` with its exit status.
inline constexpr const char* focusAvailableCommand = "focus-available";
// The file that keeps what the desktop's settings held, in the saved desktop settings' folder.
inline constexpr const char* savedSettingsFileName = "DoNotDisturb.json";
bool isDoNotDisturbAvailable();

// The holder's command, which the tool answers only with the descriptors the "on" switch hands
// over: the locked "holder.lock" as fd 3 and the readiness pipe as fd 4.
inline constexpr const char* holderCommand = "hold-inhibition";
int runInhibitionHolder();

} // namespace orvane::platform::shortcuts

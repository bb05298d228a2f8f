#pragma once

#include "platform/observe/Published.h"
#include "platform/observe/Signal.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::platform::system {

enum class ColorScheme { light, dark };
enum class MemoryPressure { warning, critical };

// The colour scheme the desktop asks for: the portal's preference where it states one (1 dark,
// 2 light); else the name of the desktop's theme (a dark theme gives dark); else the portal's "no
// preference" (0), which is the desktop's default light style, as GTK and libadwaita read it;
// with nothing from the desktop at all, the program's dark.
ColorScheme desktopColorScheme(std::optional<std::uint32_t> portalScheme, const std::optional<std::string>& themeName);

// What the desktop and the machine tell the program, on the main thread. A backend
// (SystemMonitor) feeds it; tests feed it by hand. Published values change only when the value
// really changes.
struct SystemEvents {
    Signal<> willSleep;
    Signal<> didWake;
    // Monitors powered down or up without a system sleep (where the desktop tells it).
    Signal<> screensDidSleep;
    Signal<> screensDidWake;
    // The virtual desktop (workspace) changed.
    Signal<> activeSpaceChanged;
    // Monitors were added, removed or rearranged, or the work area changed.
    Signal<> screenParametersChanged;
    Signal<MemoryPressure> memoryPressure;

    // False while another user's session has the display.
    Published<bool> sessionActive{true};
    // Without a desktop setting: dark.
    Published<ColorScheme> colorScheme{ColorScheme::dark};
    // Without a desktop setting: off.
    Published<bool> reduceMotion{false};
    // How much larger than standard the desktop draws text (1: standard). Without a desktop
    // setting: 1.
    Published<double> textScalingFactor{1.0};
    // The power-saver profile is active. Without one: off.
    Published<bool> lowPowerMode{false};
};

} // namespace orvane::platform::system

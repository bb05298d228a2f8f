#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform::display {

// What the desktop's settings daemon tells X programs (the XSETTINGS its manager publishes, and the
// Xft.dpi resource), as far as the program follows it. Absent: the desktop does not say.
struct DesktopSettings {
    // Net/ThemeName: the desktop's widget theme ("Adwaita", "Greybird-dark").
    std::optional<std::string> themeName{};
    // Gdk/WindowScalingFactor: device pixels per point the desktop draws windows at.
    std::optional<int> windowScalingFactor{};
    // Xft/DPI (else the Xft.dpi resource): the resolution text is drawn at, in dots per inch.
    std::optional<double> fontDPI{};
    // Gdk/UnscaledDPI: the same before the window scaling factor, where the daemon tells it.
    std::optional<double> unscaledFontDPI{};
    // Gtk/CursorThemeName and Gtk/CursorThemeSize: the pointer's theme ("Adwaita", "breeze_cursors")
    // and the size of its images in device pixels.
    std::optional<std::string> cursorThemeName{};
    std::optional<int> cursorSize{};
    // The same as the Xcursor.theme and Xcursor.size resources state them (xrdb).
    std::optional<std::string> resourceCursorThemeName{};
    std::optional<int> resourceCursorSize{};

    bool operator==(const DesktopSettings&) const = default;
};

// The settings an XSETTINGS manager's _XSETTINGS_SETTINGS property holds (either byte order). A
// malformed or truncated property gives what was read before the fault.
DesktopSettings desktopSettingsFromXSettings(std::string_view property);
// The Xft.dpi value of an X resource database's text (the RESOURCE_MANAGER property).
std::optional<double> fontDPIFromResources(std::string_view resources);
// The Xcursor.theme and Xcursor.size values of the same text, into `settings`.
void cursorThemeFromResources(std::string_view resources, DesktopSettings& settings);

// The pointer theme the program's windows draw their pointer shapes from.
struct PointerTheme {
    // Empty: none named (the "default" theme of the cursor library).
    std::string name;
    // Device pixels; 0 where nothing names a size.
    int size = 0;
    bool operator==(const PointerTheme&) const = default;
};
// The desktop's settings first (what its own programs follow), then XCURSOR_THEME and
// XCURSOR_SIZE as the environment has them (`envTheme`, `envSize`; null when unset), then the
// Xcursor resources.
PointerTheme pointerTheme(const DesktopSettings& settings, const char* envTheme, const char* envSize);

// Device pixels per point for the program's windows: GDK_SCALE (`gdkScale`, as the environment has
// it) where set to a whole number, else the desktop's window scaling factor, else the font DPI in
// whole steps of 96 once it reaches 192, else 1. X11 gives one scale to all monitors.
int windowScale(const DesktopSettings& settings, const char* gdkScale);
// How much larger than standard the desktop draws text at window scale `scale` (the font DPI over
// 96, the scale taken out where the DPI includes it); none when the desktop names no DPI.
std::optional<double> textScale(const DesktopSettings& settings, int scale);
// Whether a theme's name marks a dark theme ("Adwaita-dark", "Arc-Dark", "BlackMATE").
bool isDarkThemeName(std::string_view name);

} // namespace orvane::platform::display

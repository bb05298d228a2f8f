#pragma once

#include "platform/display/WindowOptions.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The look the user chose for the program's windows: the light cream look, the dark forest look,
// or whatever the desktop uses. Stored as its string under "appearance.theme" in the standard
// user defaults; the settings page writes it, everything else only reads it.
enum class OrvaneAppearanceTheme { cream, dark, system };

inline constexpr const char* orvaneAppearanceThemeKey = "appearance.theme";
inline constexpr std::array<OrvaneAppearanceTheme, 3> allOrvaneAppearanceThemes{
    OrvaneAppearanceTheme::cream, OrvaneAppearanceTheme::dark, OrvaneAppearanceTheme::system};

// The raw value, which is also its identity: "cream", "dark" or "system".
std::string_view toString(OrvaneAppearanceTheme theme);
// Exact, case-sensitive match of a raw value.
std::optional<OrvaneAppearanceTheme> orvaneAppearanceThemeFromString(std::string_view text);
// A stored text as the theme it means: missing, empty or anything but a raw value is dark.
OrvaneAppearanceTheme parseOrvaneAppearanceTheme(const std::optional<std::string>& text);
// The stored theme, read afresh (the stored text is never rewritten).
OrvaneAppearanceTheme storedOrvaneAppearanceTheme();

// The appearance a window of the program takes: light for cream, dark for dark, the desktop's for
// system.
platform::display::Appearance windowAppearance(OrvaneAppearanceTheme theme);

} // namespace orvane

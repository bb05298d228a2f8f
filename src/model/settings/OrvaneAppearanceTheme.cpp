/*
 * Converts the appearance theme to its stored string and back, reads the user's choice from the
 * defaults store and maps a theme to a window appearance. The stored text passes through
 * parseOrvaneAppearanceTheme, which settles on dark when the strict reader finds no match.
 */
#include "model/settings/OrvaneAppearanceTheme.h"

#include "platform/foundation/UserDefaults.h"

namespace orvane {

std::string_view toString(OrvaneAppearanceTheme theme) {
    switch (theme) {
    case OrvaneAppearanceTheme::cream: return "cream";
    case OrvaneAppearanceTheme::dark: return "dark";
    case OrvaneAppearanceTheme::system: return "system";
    }
    return "dark";
}

std::optional<OrvaneAppearanceTheme> orvaneAppearanceThemeFromString(std::string_view text) {
    for (auto theme : allOrvaneAppearanceThemes)
        if (toString(theme) == text) return theme;
    return std::nullopt;
}

OrvaneAppearanceTheme parseOrvaneAppearanceTheme(const std::optional<std::string>& text) {
    if (!text) return OrvaneAppearanceTheme::dark;
    // "Cream" with a capital matches nothing, since case counts, and so gives dark.
    return orvaneAppearanceThemeFromString(*text).value_or(OrvaneAppearanceTheme::dark);
}

OrvaneAppearanceTheme storedOrvaneAppearanceTheme() {
    // Nothing is cached here, so each call asks the store again.
    return parseOrvaneAppearanceTheme(platform::UserDefaults::standard().stringValue(orvaneAppearanceThemeKey));
}

platform::display::Appearance windowAppearance(OrvaneAppearanceTheme theme) {
    switch (theme) {
    // The names differ here: cream asks for a light window.
    case OrvaneAppearanceTheme::cream: return platform::display::Appearance::light;
    case OrvaneAppearanceTheme::dark: return platform::display::Appearance::dark;
    case OrvaneAppearanceTheme::system: return platform::display::Appearance::system;
    }
    return platform::display::Appearance::dark;
}

} // namespace orvane

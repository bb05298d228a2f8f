#include "ui/design/OrvaneAppearanceTheme.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationAppearance.h"

namespace orvane {

using platform::ui::ApplicationAppearance;
using platform::ui::ColorScheme;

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
    return orvaneAppearanceThemeFromString(*text).value_or(OrvaneAppearanceTheme::dark);
}

OrvaneAppearanceTheme storedOrvaneAppearanceTheme() {
    return parseOrvaneAppearanceTheme(platform::UserDefaults::standard().stringValue(orvaneAppearanceThemeKey));
}

std::optional<ColorScheme> colorScheme(OrvaneAppearanceTheme theme) {
    switch (theme) {
    case OrvaneAppearanceTheme::cream: return ColorScheme::light;
    case OrvaneAppearanceTheme::dark: return ColorScheme::dark;
    case OrvaneAppearanceTheme::system: return std::nullopt;
    }
    return ColorScheme::dark;
}

platform::display::Appearance windowAppearance(OrvaneAppearanceTheme theme) {
    auto scheme = colorScheme(theme);
    if (!scheme) return platform::display::Appearance::system;
    return *scheme == ColorScheme::light ? platform::display::Appearance::light : platform::display::Appearance::dark;
}

void applyToApplication(OrvaneAppearanceTheme theme) { ApplicationAppearance::shared().setAppearance(colorScheme(theme)); }

platform::Subscription followDesktopColorScheme(const platform::Published<platform::system::ColorScheme>& desktop) {
    return desktop.sink([](platform::system::ColorScheme scheme) {
        ApplicationAppearance::shared().setDesktopColorScheme(scheme == platform::system::ColorScheme::light ? ColorScheme::light : ColorScheme::dark);
    });
}

} // namespace orvane

/*
 * Turns a theme into the application's appearance. The chosen theme and the desktop's scheme reach
 * the shared ApplicationAppearance through separate setters, so following the desktop needs no
 * knowledge of the theme.
 */
#include "ui/design/OrvaneAppearanceTheme.h"

#include "platform/ui/ApplicationAppearance.h"

namespace orvane {

using platform::ui::ApplicationAppearance;
using platform::ui::ColorScheme;

std::optional<ColorScheme> colorScheme(OrvaneAppearanceTheme theme) {
    switch (theme) {
    case OrvaneAppearanceTheme::cream: return ColorScheme::light;
    case OrvaneAppearanceTheme::dark: return ColorScheme::dark;
    case OrvaneAppearanceTheme::system: return std::nullopt;
    }
    // Reached only by a value outside the cases above, which then draws dark.
    return ColorScheme::dark;
}

void applyToApplication(OrvaneAppearanceTheme theme) { ApplicationAppearance::shared().setAppearance(colorScheme(theme)); }

platform::Subscription followDesktopColorScheme(const platform::Published<platform::system::ColorScheme>& desktop) {
    return desktop.sink([](platform::system::ColorScheme scheme) {
        // Anything other than light counts as dark.
        ApplicationAppearance::shared().setDesktopColorScheme(scheme == platform::system::ColorScheme::light ? ColorScheme::light : ColorScheme::dark);
    });
}

} // namespace orvane

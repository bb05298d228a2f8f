/*
 * Holds the program-wide colour scheme and signals only when the scheme in effect changes.
 */
#include "platform/ui/ApplicationAppearance.h"

namespace orvane::platform::ui {

ApplicationAppearance& ApplicationAppearance::shared() {
    static ApplicationAppearance appearance;
    return appearance;
}

void ApplicationAppearance::setAppearance(std::optional<ColorScheme> appearance) {
    ColorScheme before = colorScheme();
    appearance_ = appearance;
    update(before);
}

void ApplicationAppearance::setDesktopColorScheme(ColorScheme scheme) {
    ColorScheme before = colorScheme();
    desktop_ = scheme;
    update(before);
}

// `before` must be read ahead of the write: choosing dark while following a dark desktop stores
// the choice but emits nothing.
void ApplicationAppearance::update(ColorScheme before) {
    if (colorScheme() != before) changed.emit(colorScheme());
}

} // namespace orvane::platform::ui

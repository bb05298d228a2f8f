#pragma once

#include "platform/observe/Signal.h"
#include "platform/ui/Color.h"

#include <optional>

namespace orvane::platform::ui {

// The one appearance of the whole program, which every window content follows (a content may
// still force its own on part or all of its tree). Either set by the program, or none: then the
// desktop's colour scheme, which the program passes on as the desktop reports it. Windows opened
// later take it too. Main thread only.
class ApplicationAppearance {
public:
    static ApplicationAppearance& shared();

    // None follows the desktop.
    void setAppearance(std::optional<ColorScheme> appearance);
    std::optional<ColorScheme> appearance() const { return appearance_; }
    // Dark until the desktop says otherwise.
    void setDesktopColorScheme(ColorScheme scheme);
    ColorScheme desktopColorScheme() const { return desktop_; }

    // What windows draw in.
    ColorScheme colorScheme() const { return appearance_.value_or(desktop_); }
    // Fires with `colorScheme()` whenever it changes.
    Signal<ColorScheme> changed;

private:
    void update(ColorScheme before);
    std::optional<ColorScheme> appearance_;
    ColorScheme desktop_ = ColorScheme::dark;
};

} // namespace orvane::platform::ui

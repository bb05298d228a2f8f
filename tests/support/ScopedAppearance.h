#pragma once

#include "platform/ui/ApplicationAppearance.h"

#include <optional>

namespace orvane::testing {

// The application's appearance as a fresh process has it (none set, a dark desktop) while the
// object lives, and as it was before when it goes.
class ScopedAppearance {
public:
    ScopedAppearance() {
        shared().setAppearance(std::nullopt);
        shared().setDesktopColorScheme(platform::ui::ColorScheme::dark);
    }
    ~ScopedAppearance() {
        shared().setDesktopColorScheme(desktop_);
        shared().setAppearance(appearance_);
    }
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;

private:
    static platform::ui::ApplicationAppearance& shared() { return platform::ui::ApplicationAppearance::shared(); }
    std::optional<platform::ui::ColorScheme> appearance_ = shared().appearance();
    platform::ui::ColorScheme desktop_ = shared().desktopColorScheme();
};

} // namespace orvane::testing

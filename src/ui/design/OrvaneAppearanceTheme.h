#pragma once

#include "model/settings/OrvaneAppearanceTheme.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"
#include "platform/system/SystemEvents.h"
#include "platform/ui/Color.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Light for cream, dark for dark, none (the desktop's) for system.
std::optional<platform::ui::ColorScheme> colorScheme(OrvaneAppearanceTheme theme);
// Makes the theme the appearance of the whole program: every open window follows at once, and
// windows opened later start in it. Main thread only.
void applyToApplication(OrvaneAppearanceTheme theme);

// Keeps the desktop's colour scheme, which the system theme follows, up to date with what the
// desktop reports (dark while it says nothing), from now until the subscription ends.
[[nodiscard]] platform::Subscription followDesktopColorScheme(const platform::Published<platform::system::ColorScheme>& desktop);

} // namespace orvane

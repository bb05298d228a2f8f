#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "ui/design/OrvaneAppearanceTheme.h"

#include <string>

namespace orvane {

// "App theme": a card per theme (Cream, Forest dark, Match system), the stored one marked. A click
// stores the theme's name under "appearance.theme", which every window follows at once. A stored
// text that is no theme's name, in any letter case, marks none.
struct AppThemeSettingsSection {
    platform::ui::View body(platform::ui::Context& context) const;

    static std::string title(OrvaneAppearanceTheme theme);
};

} // namespace orvane

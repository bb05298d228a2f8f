#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

namespace orvane {

// At the root of every window content of the program: draws the content in the stored theme
// ("appearance.theme", dark when missing or unknown), makes that theme the application's
// appearance when the content appears and whenever the stored text changes while it is shown,
// and shows focus rings only during keyboard navigation (OrvaneFocusVisibilityModifier). Under
// the system theme the content follows the desktop.
struct OrvaneAppearanceModifier {
    platform::ui::View body(platform::ui::Context& context, const platform::ui::View& content) const;
};

} // namespace orvane

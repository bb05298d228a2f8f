/*
 * Puts the halloween flag into the wrapped content's environment, observing the wallpaper settings
 * so that a change rebuilds it.
 */
#include "wallpaper/HalloweenArt.h"

#include "session/FocusAppController.h"

namespace orvane {

platform::ui::View HalloweenArtModifier::body(platform::ui::Context& context) const {
    context.observe(controller.wallpaperSettings());
    return content.environment<HalloweenArtKey>(controller.wallpaperSettings().get().halloweenDecorationsEnabled);
}

} // namespace orvane

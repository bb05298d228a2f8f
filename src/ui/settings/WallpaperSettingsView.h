#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

class FocusAppController;

// "Wallpaper": how the world is shown on the desktop (Halloween atmosphere, shown at all, on which
// displays, lighter rendering, the planting effect, calmer motion), and the custom display area,
// which is not offered yet; under the switch, why the user's own backdrop cannot be put back where
// what the program remembered of it cannot be used, and what to do. Each change saves the whole record at once; a refused save leaves the
// stored value, which the control shows again.
struct WallpaperSettingsView {
    FocusAppController* controller = nullptr;
    // Never called from here while choosing an area is not offered.
    std::function<void()> onDefineWallpaperArea;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane

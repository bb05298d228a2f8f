#pragma once

// The chip over the live world that says where the wallpaper shows on the desktop, with a
// "Change" button that leads to the look settings. It never changes the display itself.

#include "model/settings/WallpaperDisplayMode.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>

namespace orvane {

struct WorldDisplayChip {
    WallpaperDisplayMode displayMode = WallpaperDisplayMode::mainScreen;
    bool isHidden = false;
    std::function<void()> onChange;

    platform::ui::View body() const;

    // Hidden first, whatever the display mode.
    static std::string systemImage(WallpaperDisplayMode displayMode, bool isHidden);
    static std::string stateText(WallpaperDisplayMode displayMode, bool isHidden);
};

} // namespace orvane

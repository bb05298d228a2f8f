#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace orvane {

class FocusAppController;
class FennoluxPetWindowController;

// The look page: the app theme, how the world shows as the wallpaper, and the companion.
struct LookSettingsView {
    FocusAppController* controller = nullptr;
    // The companion's window, when the program has one. Until the companion's own section joins
    // the page, the companion row is the one that shows or hides it through `onTogglePibbet`.
    FennoluxPetWindowController* pibbet = nullptr;
    std::function<void()> onTogglePibbet;
    std::function<void()> onDefineWallpaperArea;

    platform::ui::View body() const;
};

} // namespace orvane

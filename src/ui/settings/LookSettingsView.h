#pragma once

#include "platform/ui/View.h"
#include "ui/settings/PibbetSettingsSection.h"

#include <functional>
#include <optional>

namespace orvane {

class FocusAppController;

// The look page: the app theme, how the world shows as the wallpaper, and the companion.
struct LookSettingsView {
    FocusAppController* controller = nullptr;
    // The companion's window, when the program has one: its own section. Without it one button
    // shows or hides the companion through `onTogglePibbet`.
    std::optional<PibbetSettingsSection::Companion> pibbet;
    std::function<void()> onTogglePibbet;
    std::function<void()> onDefineWallpaperArea;

    platform::ui::View body() const;
};

} // namespace orvane

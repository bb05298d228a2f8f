#pragma once

// The owner of the program's long-lived objects. For now it makes the two callbacks the look
// settings page is given.

#include <functional>

namespace orvane {

class AppDelegate {
public:
    // Shows the companion when it is hidden and hides it otherwise; nothing happens while the
    // program has no companion window.
    std::function<void()> onTogglePibbet();
    // Kept for choosing a custom display area for the world; it does nothing.
    std::function<void()> onDefineWallpaperArea();
};

} // namespace orvane

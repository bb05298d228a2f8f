#pragma once

// Owns the wallpaper's desktop windows: decides from the wallpaper settings which screens get
// one, keeps one window per display number (reused for as long as the display stays a target,
// its frame following the screen's), makes the missing ones and closes those whose display went
// away or that the settings no longer want. It follows the controller's wallpaper settings on
// its own; the shell calls `refresh` after a wake, a desktop switch or a change of the screens,
// and `closeAllWindows` at termination. Main thread only.

#include "model/settings/WallpaperSettings.h"
#include "platform/display/DisplayHost.h"
#include "platform/display/Screen.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "wallpaper/WallpaperAreaEditorWindow.h"
#include "wallpaper/WallpaperWindow.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class FocusAppController;

class WallpaperWindowController {
public:
    // Opens no window yet; every wallpaper-settings change from now on is applied once.
    WallpaperWindowController(FocusAppController& controller, platform::display::DisplayHost& display,
                              platform::RunLoop& loop);
    ~WallpaperWindowController();
    WallpaperWindowController(const WallpaperWindowController&) = delete;
    WallpaperWindowController& operator=(const WallpaperWindowController&) = delete;

    // Brings the windows in line with the settings and the current screens.
    void apply(const WallpaperSettings& settings);
    // Applies the current settings now and again after 0.02, 0.05, 0.1, 0.2, 0.35, 0.5, 0.75, 1,
    // 1.5 and 2 seconds: the screens settle over a moment after a wake or a change.
    void refresh();
    // Closes every window and empties the render caches, even with no window open.
    void closeAllWindows();

    // The screens that should show the wallpaper, in list order (the hidden flag aside).
    static std::vector<platform::display::Screen> targetScreens(const std::vector<platform::display::Screen>& screens,
                                                                const WallpaperSettings& settings);
    // The first screen at origin (0, 0), else the primary, else the first; none for no screen.
    static std::optional<platform::display::Screen> mainDisplayScreen(const std::vector<platform::display::Screen>& screens);
    static std::uint32_t displayNumber(const platform::display::Screen& screen);
    // The display's UUID when it has a number and one is known, else "display-" and its number.
    static std::string displayIdentifier(const platform::display::Screen& screen);

    void syncAreaEditorWindows(const std::vector<platform::display::Screen>& targets);
    void closeAreaEditorWindows();

    const std::map<std::uint32_t, std::unique_ptr<WallpaperWindow>>& renderWindows() const { return renderWindows_; }
    bool isDefiningArea() const { return isDefiningArea_; }

private:
    std::unique_ptr<WallpaperWindow> makeWindow(const platform::display::Screen& screen);

    FocusAppController& controller_;
    platform::display::DisplayHost& display_;
    platform::RunLoop& loop_;
    std::map<std::uint32_t, std::unique_ptr<WallpaperWindow>> renderWindows_;
    std::map<std::uint32_t, std::unique_ptr<WallpaperAreaEditorWindow>> areaEditorWindows_;
    bool isDefiningArea_ = false;
    platform::Subscription settingsSubscription_;
    // The refresh's later applies; dropping them (with the controller) cancels them.
    std::vector<platform::Timer> refreshTimers_;
};

} // namespace orvane

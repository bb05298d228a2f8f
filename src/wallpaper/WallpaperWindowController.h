#pragma once

// Owns the wallpaper's desktop windows: decides from the wallpaper settings which screens get
// one, keeps one window per display number (reused for as long as the display stays a target,
// its frame following the screen's), makes the missing ones and closes those whose display went
// away or that the settings no longer want. Where another program draws the desktop in an opaque
// desktop window (its icons over it), a window of ours would hide it or be hidden: there the
// forest becomes the desktop's own backdrop instead (`WallpaperBackdrop`), for as long as that
// program's window is up and the desktop takes the pictures. It follows the controller's
// wallpaper settings and the other programs' desktop windows on its own; the shell calls
// `refresh` after a wake, a desktop switch or a change of the screens, and `closeAllWindows` at
// termination. Main thread only.

#include "model/settings/WallpaperSettings.h"
#include "platform/display/DisplayHost.h"
#include "platform/display/Screen.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "platform/system/DesktopBackdrop.h"
#include "wallpaper/WallpaperAreaEditorWindow.h"
#include "wallpaper/WallpaperBackdrop.h"
#include "wallpaper/WallpaperWindow.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane {

class FocusAppController;

class WallpaperWindowController {
public:
    struct Options {
        // How the desktop's backdrop is reached (tests: a private bus and folders of their own).
        platform::system::DesktopBackdrop::Options backdrop;
        // XDG_CURRENT_DESKTOP; no value: read from the environment.
        std::optional<std::string> currentDesktop;
        // The session runs on Wayland (there Plasma's shell is looked for on the bus); no value:
        // read from the environment.
        std::optional<bool> waylandSession{};
    };

    // Opens no window yet; every wallpaper-settings change from now on is applied once.
    WallpaperWindowController(FocusAppController& controller, platform::display::DisplayHost& display,
                              platform::RunLoop& loop);
    WallpaperWindowController(FocusAppController& controller, platform::display::DisplayHost& display,
                              platform::RunLoop& loop, Options options);
    ~WallpaperWindowController();
    WallpaperWindowController(const WallpaperWindowController&) = delete;
    WallpaperWindowController& operator=(const WallpaperWindowController&) = delete;

    // Brings the windows in line with the settings and the current screens.
    void apply(const WallpaperSettings& settings);
    // Applies the current settings now and again after 0.02, 0.05, 0.1, 0.2, 0.35, 0.5, 0.75, 1,
    // 1.5 and 2 seconds: the screens settle over a moment after a wake or a change.
    void refresh();
    // Closes every window, puts the user's backdrop back (waiting up to `backdropBudget` seconds
    // for the desktop to have it) and empties the render caches, even with no window open.
    void closeAllWindows();
    static constexpr double backdropBudget = 3;

    // The desktop's setting the forest shows through now, where another program draws the desktop
    // or the window manager would raise a window of ours over the others.
    std::optional<platform::system::DesktopBackdrop::Kind> backdropKind() const;
    // Where the window manager would frame and raise a forest window and the desktop takes no
    // backdrop, the forest is not shown at all.
    WallpaperBackdrop& backdrop() { return *backdrop_; }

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
    // Closes the windows whose display is not in `wanted`; true when one was closed.
    bool closeWindowsExcept(const std::set<std::uint32_t>& wanted);

    FocusAppController& controller_;
    platform::display::DisplayHost& display_;
    platform::RunLoop& loop_;
    std::map<std::uint32_t, std::unique_ptr<WallpaperWindow>> renderWindows_;
    std::map<std::uint32_t, std::unique_ptr<WallpaperAreaEditorWindow>> areaEditorWindows_;
    bool isDefiningArea_ = false;
    std::string currentDesktop_;
    std::unique_ptr<WallpaperBackdrop> backdrop_;
    // Desktops found not to take a backdrop in this run: the forest shows in windows there (Plasma
    // until its shell comes onto the bus).
    std::set<platform::system::DesktopBackdrop::Kind> unavailableBackdrops_;
    bool plasmaShellRuns_ = false;
    // The compositor's own scale of each output on a Wayland session (KWin's): the pictures handed
    // to Plasma's shell are drawn at the outputs' device pixels, not at the 1x XWayland reports.
    std::vector<platform::system::DesktopBackdrop::OutputScale> outputScales_;
    platform::Subscription settingsSubscription_;
    platform::Subscription desktopWindowsSubscription_;
    // The refresh's later applies; dropping them (with the controller) cancels them.
    std::vector<platform::Timer> refreshTimers_;
};

} // namespace orvane

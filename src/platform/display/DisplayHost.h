#pragma once

#include "platform/display/Clipboard.h"
#include "platform/display/DesktopSettings.h"
#include "platform/display/GlobalHotKey.h"
#include "platform/display/LaunchActivation.h"
#include "platform/display/Screen.h"
#include "platform/display/StatusItem.h"
#include "platform/display/Window.h"
#include "platform/observe/Signal.h"
#include "platform/observe/Subscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::display {

// The program's windows, screens, status icon, hot key and pointer, over the X server or
// headless. Main thread only.
class DisplayHost {
public:
    virtual ~DisplayHost();
    DisplayHost(const DisplayHost&) = delete;
    DisplayHost& operator=(const DisplayHost&) = delete;

    // The X11 host when `displayName` (empty: $DISPLAY) can be opened, else a headless host.
    static std::unique_ptr<DisplayHost> open(RunLoop& loop, const std::string& displayName = {});

    virtual bool isHeadless() const = 0;

    // A new window, not yet shown. The caller owns it; dropping the last reference closes it.
    virtual std::shared_ptr<Window> createWindow(const WindowOptions& options) = 0;

    // Monitors in the server's order, each with a frame in screen space.
    virtual std::vector<Screen> screens() const = 0;
    std::optional<Screen> primaryScreen() const { return display::primaryScreen(screens()); }
    // The monitors changed (added, removed, moved, resized, work area changed, or the scale the
    // desktop draws at).
    Signal<> screensChanged;

    // What the desktop's settings daemon publishes to X programs; nothing where none runs.
    virtual DesktopSettings desktopSettings() const { return {}; }
    // The desktop's settings changed (a theme chosen, the scale or the font DPI set).
    Signal<> desktopSettingsChanged;

    // Where the pointer is, in screen space.
    virtual Point pointerLocation() const = 0;
    // Calls `onMove` whenever the pointer moves, over any program's windows (motion only: no grab
    // of any kind). Ends when the subscription is dropped. The location handed over is the last
    // one the host knows without asking the display server, which may lag behind (X11 raw motion
    // carries none): `pointerLocation()` gives the exact one.
    [[nodiscard]] virtual Subscription trackPointer(std::function<void(Point)> onMove) = 0;

    virtual std::unique_ptr<StatusItem> createStatusItem() = 0;
    // Not registered yet: call registerHotKey().
    virtual std::unique_ptr<GlobalHotKey> createHotKey(HotKeyCombo combo, std::function<void()> action) = 0;

    // Runs `action`, which shows what a start of the program asked for (Quick Focus for the
    // desktop's hot key), as that start's: the window it activates takes the keyboard with what
    // the desktop handed the start, and the start's notification is completed.
    virtual void runForLaunch(const LaunchActivation& launch, const std::function<void()>& action) {
        (void)launch;
        action();
    }
    // One of the program's windows holds the keyboard focus.
    virtual bool isActive() const = 0;
    Signal<bool> activeChanged;
    // Other programs' desktop windows, shown now, bottom first (none where no such program runs).
    virtual std::vector<DesktopWindow> otherDesktopWindows() const { return {}; }
    // Whether the window manager keeps desktop windows as such: below every other window, without
    // a frame, never raised (it names _NET_WM_WINDOW_TYPE_DESKTOP among what it supports, and
    // framed none of the program's). Without a window manager nothing raises them.
    virtual bool takesDesktopWindows() const { return true; }
    // One came or went, or the window manager turned out not to take them.
    Signal<> otherDesktopWindowsChanged;
    // The current virtual desktop (workspace), when the window manager tells it.
    virtual std::optional<int> currentDesktop() const = 0;
    Signal<> desktopChanged;

    // The desktop's clipboard (the headless host keeps one in memory).
    virtual Clipboard& clipboard() = 0;

    // The accessibility bus the display names for its programs (the X root window's AT_SPI_BUS),
    // when it names one.
    virtual std::optional<std::string> accessibilityBusAddress() const { return std::nullopt; }

    // The windows created and not yet closed, oldest first.
    virtual std::vector<std::shared_ptr<Window>> windows() const = 0;
    // A window was created (its closing is told by its own `willClose`).
    Signal<> windowCreated;
    // Draws every window's pending damage now.
    void displayAll();

    // Whether the program's normal windows appear in taskbars and window switchers: applied to
    // the open ones now and to later ones as they are made.
    void setListsNormalWindows(bool listed);
    bool listsNormalWindows() const { return listsNormalWindows_; }

protected:
    DisplayHost() = default;
    // The options a new window is made with, after the program-wide rules above.
    WindowOptions effectiveOptions(WindowOptions options) const;

private:
    bool listsNormalWindows_ = true;
};

} // namespace orvane::platform::display

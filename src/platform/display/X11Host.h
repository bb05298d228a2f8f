#pragma once

#include "platform/display/DisplayHost.h"

#include <memory>
#include <string>

namespace orvane::platform::display {

// The display host over an X server: Xlib with RandR (monitors), XShape (click-through and shaped
// transparent windows), XShm (drawing), XInput2 (pointer motion anywhere) and XFixes (a
// compositor coming or going). The connection is a watched descriptor of the run loop; nothing
// polls.
class X11Host final : public DisplayHost {
public:
    // Null when the display cannot be opened (empty name: $DISPLAY).
    static std::unique_ptr<X11Host> open(RunLoop& loop, const std::string& displayName = {});
    ~X11Host() override;

    bool isHeadless() const override { return false; }
    std::shared_ptr<Window> createWindow(const WindowOptions& options) override;
    // Each with the scale the desktop states (XSETTINGS Gdk/WindowScalingFactor, GDK_SCALE, or a
    // font DPI of 192 or more), frames in points of that scale.
    std::vector<Screen> screens() const override;
    // The XSETTINGS of the desktop's settings daemon (and the Xft.dpi resource), followed live.
    DesktopSettings desktopSettings() const override;
    Point pointerLocation() const override;
    Subscription trackPointer(std::function<void(Point)> onMove) override;
    // A StatusNotifierItem while a watcher runs on the session bus (the panels of most desktops),
    // the XEmbed tray icon while none does, switching as the watcher comes and goes.
    std::unique_ptr<StatusItem> createStatusItem() override;
    std::unique_ptr<GlobalHotKey> createHotKey(HotKeyCombo combo, std::function<void()> action) override;
    void runForLaunch(const LaunchActivation& launch, const std::function<void()>& action) override;
    bool isActive() const override;
    std::optional<int> currentDesktop() const override;
    // Followed through the window manager's client list; read afresh on a bare server.
    std::vector<DesktopWindow> otherDesktopWindows() const override;
    bool takesDesktopWindows() const override;
    std::vector<std::shared_ptr<Window>> windows() const override;
    // The CLIPBOARD selection: owned with UTF8_STRING and TEXT, read from its owner.
    Clipboard& clipboard() override;
    std::optional<std::string> accessibilityBusAddress() const override;

    // A compositing manager runs, as far as the windows have followed it: transparent windows
    // blend while one runs, and are cut to shape again once it has gone.
    bool hasCompositor() const;
    // The open popup holds the pointer and keyboard (presses elsewhere close it).
    bool popupHoldsInput() const;
    // Handles every event the server has sent so far (the run loop does this on its own).
    void processPendingEvents();
    // Waits until the server has handled every request sent so far, then handles its events.
    void sync();
    // The bus on which status items made from now on look for a watcher (tests run their own);
    // empty is the session bus.
    void setSessionBusAddress(std::string address);

    // The connection to the display ended (the session is over). Emitted once, on a later turn;
    // from then on every request does nothing.
    Signal<> connectionLost;

    struct Impl;

private:
    explicit X11Host(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::platform::display

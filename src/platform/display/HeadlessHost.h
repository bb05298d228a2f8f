#pragma once

#include "platform/display/DisplayHost.h"

#include <filesystem>
#include <map>

namespace orvane::platform::display {

// A display host without a display server: every window draws into an image in memory, and can
// write it as PNG (all of them after each draw when an output folder is set). Input, screens,
// the tray and the hot key are driven by the caller. Used by tests and where no display exists.
class HeadlessHost final : public DisplayHost {
public:
    // One 1280 × 800 primary screen with a 24-point panel at the top, unless told otherwise.
    explicit HeadlessHost(RunLoop& loop);
    HeadlessHost(RunLoop& loop, std::vector<Screen> screens);
    ~HeadlessHost() override;

    bool isHeadless() const override { return true; }
    std::shared_ptr<Window> createWindow(const WindowOptions& options) override;
    std::vector<Screen> screens() const override { return screens_; }
    Point pointerLocation() const override { return pointer_; }
    Subscription trackPointer(std::function<void(Point)> onMove) override;
    std::unique_ptr<StatusItem> createStatusItem() override;
    std::unique_ptr<GlobalHotKey> createHotKey(HotKeyCombo combo, std::function<void()> action) override;
    bool isActive() const override;
    std::optional<int> currentDesktop() const override { return desktop_; }
    std::vector<DesktopWindow> otherDesktopWindows() const override { return otherDesktopWindows_; }
    bool takesDesktopWindows() const override { return takesDesktopWindows_; }
    std::vector<std::shared_ptr<Window>> windows() const override;
    MemoryClipboard& clipboard() override { return clipboard_; }

    // Each draw pass writes the window's image to `<folder>/window-<id>.png`.
    void setOutputDirectory(std::optional<std::filesystem::path> folder) { output_ = std::move(folder); }
    // Draws pending damage, then writes every visible window; returns the files written.
    std::vector<std::filesystem::path> writeVisibleWindows(const std::filesystem::path& folder);

    // What the caller drives.
    void setScreens(std::vector<Screen> screens);
    void setDesktopSettings(DesktopSettings settings);
    DesktopSettings desktopSettings() const override { return desktopSettings_; }
    void setCurrentDesktop(int desktop);
    // Another program shows (or no longer shows) desktop windows; the change is announced.
    void setOtherDesktopWindows(std::vector<DesktopWindow> windows);
    // A window manager that frames and raises desktop windows (false) or keeps them below (true);
    // a change is announced as the desktop windows' change.
    void setTakesDesktopWindows(bool takes);
    // Moves the pointer; trackers hear about it.
    void movePointer(Point screenLocation);
    // How many follow the pointer now (`trackPointer` subscriptions still held).
    std::size_t pointerTrackerCount() const;
    // Input for a window at a point in window space. A press outside an open input-grabbing popup
    // (and outside its anchor) dismisses the popup first, as on a real display.
    void sendPointer(Window& window, PointerEvent event);
    void sendScroll(Window& window, ScrollEvent event);
    // Other programs' windows cover the whole window (or no longer do): it reports occlusion.
    void setCovered(Window& window, bool covered);
    // Keys go to the focused window (or the topmost grabbing popup); Escape unused by a popup's
    // content dismisses it.
    void sendKey(KeyEvent event);
    // A press somewhere no window of the program covers (screen space).
    void pressOutside(Point screenLocation);
    // The keyboard focus moves to `window` (none: another program is active).
    void focus(Window* window);
    Window* focusedWindow() const;
    // A key combination pressed anywhere; runs the matching registered hot keys (as posted tasks).
    void pressHotKey(HotKeyCombo combo);
    // Whether a tray runs; status items dock and undock with it.
    void setTrayAvailable(bool available);
    // Clicks the status item (it must be docked).
    void clickStatusItem(StatusItem& item, PointerButton button);
    // The moves that windows handed to the window manager (`beginMoveDrag`), oldest first: the
    // window's id and where the pointer was, in screen space. Nothing moves here.
    struct MoveDrag {
        std::uint64_t window = 0;
        Point screenLocation;
    };
    const std::vector<MoveDrag>& moveDrags() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::vector<Screen> screens_;
    Point pointer_;
    std::optional<int> desktop_ = 0;
    DesktopSettings desktopSettings_;
    std::vector<DesktopWindow> otherDesktopWindows_;
    bool takesDesktopWindows_ = true;
    std::optional<std::filesystem::path> output_;
    MemoryClipboard clipboard_;
};

} // namespace orvane::platform::display

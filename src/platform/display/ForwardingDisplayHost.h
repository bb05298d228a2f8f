/*
 * Stands in front of another display host and passes calls on with their arguments and results
 * unchanged, so that a subclass can override one call and leave the rest alone.
 */
#pragma once

#include "platform/display/DisplayHost.h"

namespace orvane::platform::display {

// A display host that hands every call to another one; a subclass overrides the calls it wants to
// watch or change (counting pointer queries in a measurement, for one).
class ForwardingDisplayHost : public DisplayHost {
public:
    // Keeps a reference and takes no ownership, so the target must outlive this object.
    explicit ForwardingDisplayHost(DisplayHost& target) : target_(target) {}

    bool isHeadless() const override { return target_.isHeadless(); }
    // The window comes back as the target made it, with no wrapper: a subclass can watch its
    // creation here, but calls made on the window afterwards do not pass through this object.
    std::shared_ptr<Window> createWindow(const WindowOptions& options) override { return target_.createWindow(options); }
    std::vector<Screen> screens() const override { return target_.screens(); }
    Point pointerLocation() const override { return target_.pointerLocation(); }
    Subscription trackPointer(std::function<void(Point)> onMove) override { return target_.trackPointer(std::move(onMove)); }
    std::unique_ptr<StatusItem> createStatusItem() override { return target_.createStatusItem(); }
    std::unique_ptr<GlobalHotKey> createHotKey(HotKeyCombo combo, std::function<void()> action) override {
        return target_.createHotKey(combo, std::move(action));
    }
    void runForLaunch(const LaunchActivation& launch, const std::function<void()>& action) override { target_.runForLaunch(launch, action); }
    bool isActive() const override { return target_.isActive(); }
    std::optional<int> currentDesktop() const override { return target_.currentDesktop(); }
    std::vector<DesktopWindow> otherDesktopWindows() const override { return target_.otherDesktopWindows(); }
    bool takesDesktopWindows() const override { return target_.takesDesktopWindows(); }
    // This is the target's own clipboard, so both hosts share one content.
    Clipboard& clipboard() override { return target_.clipboard(); }
    std::vector<std::shared_ptr<Window>> windows() const override { return target_.windows(); }

protected:
    DisplayHost& target_;
};

} // namespace orvane::platform::display

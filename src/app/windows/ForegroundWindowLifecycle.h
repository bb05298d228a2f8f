#pragma once

// The program is an accessory application (no taskbar entry) except while one of its ordinary
// windows, the dashboard or the first-run setup, is open: then it is a regular one. This keeps
// that rule in one place.

#include <functional>
#include <set>

namespace orvane {

enum class ActivationPolicy { regular, accessory };

class ForegroundWindowLifecycle {
public:
    enum class WindowRole { dashboard, setup };

    explicit ForegroundWindowLifecycle(std::function<void(ActivationPolicy)> applyPolicy)
        : applyPolicy_(std::move(applyPolicy)) {}

    // A window owner reports its window open or closed. The policy changes only when the first
    // window opens or the last one closes; activating the program is the owner's own business.
    void setOpen(bool isOpen, WindowRole role);

    const std::set<WindowRole>& openWindows() const { return openWindows_; }

private:
    std::set<WindowRole> openWindows_;
    std::function<void(ActivationPolicy)> applyPolicy_;
};

} // namespace orvane

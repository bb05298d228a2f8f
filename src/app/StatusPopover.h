#pragma once

// The tray popover: a popup window anchored under the tray icon (above it when the tray is at the
// bottom of the screen), sized by its content, closed by an outside click or Escape.

#include "platform/display/Geometry.h"
#include "platform/display/Screen.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::platform::display {
class DisplayHost;
class Window;
} // namespace orvane::platform::display
namespace orvane::platform::ui {
class ViewContent;
}

namespace orvane {

// Where the popover opens before the tray has said where its icon is, which most trays never do:
// the corner of `screen` beside the desktop's panel. That is the top right, unless the work area
// is cut only at the bottom (a panel along the bottom edge): then the bottom right.
platform::display::Rect panelCornerAnchor(const platform::display::Screen& screen);

class StatusPopover {
public:
    StatusPopover(platform::display::DisplayHost& display, platform::RunLoop& loop);
    ~StatusPopover();
    StatusPopover(const StatusPopover&) = delete;
    StatusPopover& operator=(const StatusPopover&) = delete;

    // The content, made afresh each time the popover opens.
    std::function<platform::ui::View()> makeContent;
    // Runs after the popover closed, however it closed.
    std::function<void()> onDidClose;

    void show(const platform::display::Rect& iconFrame);
    void performClose();
    bool isShown() const;
    // Whether a press outside closed the popover a moment ago where a click on the icon was just
    // reported (`clicked`, in screen space; anywhere when the tray says nowhere), asked once: a
    // panel that reports a click on the icon when the button is let go (xfce4-panel) reports the
    // click whose press just closed the popover, which closes it for good rather than opening it
    // again. A press elsewhere followed by a click on the icon opens it.
    bool takeCloseByAPressOn(const std::optional<platform::display::Rect>& clicked);

    platform::display::Size contentSize() const { return contentSize_; }
    // Sets the size at once, or in a few eased frame steps over `duration` seconds.
    void setContentSize(platform::display::Size size, double duration = 0);

    platform::display::Window* window() const { return window_.get(); }

private:
    platform::display::Rect frameFor(platform::display::Size size) const;

    platform::display::DisplayHost& display_;
    platform::RunLoop& loop_;
    platform::display::Size contentSize_{320, 326};
    platform::display::Rect iconFrame_;
    std::shared_ptr<platform::display::Window> window_;
    std::vector<platform::Subscription> subscriptions_;
    platform::Timer animation_;
    // The press outside that last closed the popover: when (the run loop's monotonic seconds)
    // and where the pointer was.
    struct ClosingPress {
        double at = 0;
        platform::display::Point where;
    };
    std::optional<ClosingPress> closedByAPress_;
};

} // namespace orvane

#pragma once

// The tray popover: a popup window anchored under the tray icon (above it when the tray is at the
// bottom of the screen), sized by its content, closed by an outside click or Escape.

#include "platform/display/Geometry.h"
#include "platform/display/Screen.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/View.h"

#include <cstdint>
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

// A press outside that closed the popover, and a click on the tray icon reported after it: each
// with the time of its press on the display server, where the host tells (PointerEvent::timestamp's
// clock), and when the program took it (the run loop's monotonic seconds).
struct PopoverClosingPress {
    platform::display::Point where;  // screen space
    std::optional<std::uint64_t> pressedAt{};
    double takenAt = 0;
};
struct IconClickReport {
    // Where the tray says the icon was clicked (a point on it, or its frame); none: it does not say.
    std::optional<platform::display::Rect> clicked{};
    std::optional<std::uint64_t> pressedAt{};
    double takenAt = 0;
};
// Whether the click is the one whose press closed the popover: the press lay on the icon the tray
// says was clicked, and, where the display server dates both presses, it is the click's own press,
// however late the program took either; where it does not, the program took the click within a
// click's length of the press.
bool isClickOfClosingPress(const PopoverClosingPress& press, const IconClickReport& click);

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
    // Whether the click on the icon just reported (`clicked`, in screen space, anywhere when the
    // tray says nowhere; its button pressed at `pressedAt`) is the one whose press closed the
    // popover, asked once: a panel that reports a click on the icon when the button is let go
    // (xfce4-panel) reports the click whose press just closed the popover, which closes it for
    // good rather than opening it again, however late the program gets to the report. A press
    // elsewhere followed by a click on the icon opens it.
    bool takeCloseByAPressOn(const std::optional<platform::display::Rect>& clicked, std::optional<std::uint64_t> pressedAt = std::nullopt);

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
    // The press outside that last closed the popover.
    std::optional<PopoverClosingPress> closedByAPress_;
};

} // namespace orvane

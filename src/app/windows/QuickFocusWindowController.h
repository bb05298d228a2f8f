#pragma once

// The Quick Focus panel: a small floating panel from which a session is started or controlled
// without the dashboard. It opens beside the companion while the companion is on screen, else in
// the middle of the screen; made on first show, afterwards only ordered in and out.

#include "app/windows/DeferredWindowResize.h"
#include "platform/display/Geometry.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "ui/design/DashboardNavigationState.h"
#include "ui/timer/QuickFocusWindowAnchor.h"
#include "ui/timer/TimerSurfaceLimits.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::platform::display {
class DisplayHost;
class Window;
} // namespace orvane::platform::display

namespace orvane {

class FocusAppController;

class QuickFocusWindowController {
public:
    static constexpr const char* panelTitle = "Quick Focus";
    static constexpr platform::display::Size initialContentSize{320, 456};
    // Posted with the panel as its object each time the panel is shown.
    static constexpr const char* presentationDidBeginNotification = "QuickFocusWindowController.presentationDidBegin";
    static constexpr double gap = 16;          // between the companion's box and the panel
    static constexpr double screenMargin = 20; // the panel keeps this far inside the visible frame
    static constexpr double verticalInset = 64; // of the visible frame, for the surface limits
    static constexpr double resizeDuration = 0.16;

    QuickFocusWindowController(FocusAppController& controller, platform::display::DisplayHost& host,
                               platform::RunLoop& loop);
    ~QuickFocusWindowController();
    QuickFocusWindowController(const QuickFocusWindowController&) = delete;
    QuickFocusWindowController& operator=(const QuickFocusWindowController&) = delete;

    // Set by the application: where the companion stands now (nothing while it is hidden), how to
    // open the dashboard at a destination, and how to show or hide the companion.
    std::function<std::optional<QuickFocusWindowAnchor>()> anchorProvider;
    std::function<void(DashboardNavigationState::Destination)> onNavigate;
    std::function<void()> onTogglePibbet;

    void show();
    void hide();
    // Beside the companion when it is shown, else centred on the panel's screen.
    void reposition();
    // The size budget of the panel's view, from the visible frame of the companion's screen, else
    // the panel's, else the one under the pointer, else the primary one.
    void updateSurfaceLimits();
    // The view's preferred size: the panel grows or shrinks to it, within its screen.
    void applyPreferredContentSize(double width, double height);

    // Where a panel of `size` goes beside the anchor's box: on the side with room (left of a box
    // in the right half, right of a box in the left half, by preference), centred on it
    // vertically, and kept 20 points inside the visible frame.
    static platform::display::Rect fittedFrame(platform::display::Size size, const QuickFocusWindowAnchor& anchor);
    // The content size for a preferred size: whole points, no taller than `bounds` less 20 points
    // at top and bottom (any height without bounds), and never less than 1 point high.
    static platform::display::Size targetContentSize(double width, double height,
                                                     const std::optional<platform::display::Rect>& bounds);
    // `frame` kept 20 points inside `visibleFrame` (unchanged without one); a frame larger than
    // the room left is aligned to its left or bottom edge.
    static platform::display::Rect clampedFrame(const platform::display::Rect& frame,
                                                const std::optional<platform::display::Rect>& visibleFrame);

    TimerSurfaceLimits& surfaceLimits() { return surfaceLimits_; }
    DeferredWindowResize& contentResize() { return contentResize_; }
    // The panel once it has been shown.
    platform::display::Window* panel() const { return panel_.get(); }

private:
    void makePanel();
    std::optional<QuickFocusWindowAnchor> anchor() const;
    std::optional<platform::display::Rect> panelScreenVisibleFrame() const;
    void animateFrame(const platform::display::Rect& target);

    FocusAppController& controller_;
    platform::display::DisplayHost& host_;
    platform::RunLoop& loop_;
    TimerSurfaceLimits surfaceLimits_;
    DeferredWindowResize contentResize_;
    std::shared_ptr<platform::display::Window> panel_;
    std::vector<platform::Subscription> panelSubscriptions_;
    std::optional<std::uint32_t> panelScreen_;
    platform::Timer animation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane

#pragma once

// The tray popover's content: the timer as the popover shows it. This is its least form (the
// controller's status, Start, Pause and Cancel, Open Dashboard); the full timer surface grows here.

#include "platform/display/Geometry.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "ui/dashboard/DashboardNavigationState.h"

#include <functional>

namespace orvane {

class FocusAppController;
class ReleaseNotice;
class TimerSurfaceLimits;

struct ContentView {
    static constexpr const char* popoverDidOpenNotification = "orvane.popover.didOpen";

    FocusAppController& controller;
    TimerSurfaceLimits& surfaceLimits;
    ReleaseNotice& releaseNotice;
    std::function<void(DashboardNavigationState::Destination)> onNavigate;
    std::function<void()> onOpenDashboard;
    std::function<void()> onToggleFennolux;
    // The size the content would like; reported when it appears and whenever it changes.
    std::function<void(platform::display::Size)> onPreferredSizeChange;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane

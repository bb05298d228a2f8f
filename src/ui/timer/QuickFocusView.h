#pragma once

// The content of the Quick Focus panel: the start panel while nothing runs, the session panel
// otherwise. Starting a session, finishing the panel's action, its close button and Escape (or
// Ctrl+period) all dismiss it.
// The panel's window owner hosts it and sizes the panel from what it reports.

#include "platform/display/Geometry.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "ui/design/DashboardNavigationState.h"

#include <functional>

namespace orvane {

class FocusAppController;
class TimerSurfaceLimits;

struct QuickFocusView {
    FocusAppController& controller;
    TimerSurfaceLimits& surfaceLimits;
    // Opens a dashboard page (the panel hides first).
    std::function<void(DashboardNavigationState::Destination)> onNavigate;
    // Shows or hides the companion.
    std::function<void()> onTogglePibbet;
    // Hides the panel (Escape).
    std::function<void()> onDismiss;
    // The size the view would like to have; reported when it appears and whenever it changes.
    std::function<void(platform::display::Size)> onPreferredSizeChange;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane

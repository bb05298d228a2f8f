/*
 * Shows the start panel or the session panel, choosing anew on each build by whether the
 * controller's start configuration is idle, and puts the same Escape handling around both.
 */
#include "ui/timer/QuickFocusView.h"

#include "session/FocusAppController.h"
#include "session/TimerStartConfiguration.h"
#include "ui/timer/TimerSessionPanel.h"
#include "ui/timer/TimerStartView.h"
#include "ui/timer/TimerSurfaceLimits.h"

namespace orvane {

using namespace platform::ui;

View QuickFocusView::body(Context& context) const {
    context.observe(controller.objectWillChange);
    context.observe(surfaceLimits.availableSize);
    // Calling an empty `std::function` throws, so Escape goes through this wrapper and does
    // nothing when the host gave no callback.
    auto dismiss = [d = onDismiss] {
        if (d) d();
    };
    View face;
    if (controller.timerStartConfiguration().isIdle()) {
        face = TimerStartView{controller, surfaceLimits, onNavigate, onTogglePibbet, onDismiss, onDismiss, onPreferredSizeChange};
    } else {
        face = TimerSessionPanel{controller, surfaceLimits, onNavigate, onTogglePibbet, onDismiss, onDismiss, onPreferredSizeChange};
    }
    // Escape and Ctrl+period dismiss.
    return face.onExitCommand(dismiss);
}

} // namespace orvane

#include "ui/timer/QuickFocusView.h"

#include "session/FocusAppController.h"
#include "session/TimerStartConfiguration.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/timer/TimerSessionPanel.h"
#include "ui/timer/TimerStartView.h"
#include "ui/timer/TimerSurfaceLimits.h"

namespace orvane {

using namespace platform::ui;

platform::display::Size QuickFocusView::panelSize() const {
    return surfaceLimits.maximumPanelSize(controller.taskSync().isUsable());
}

View QuickFocusView::body(Context& context) const {
    context.observe(controller.objectWillChange);
    context.observe(surfaceLimits.availableSize);
    auto dismiss = [d = onDismiss] {
        if (d) d();
    };
    View face;
    if (controller.timerStartConfiguration().isIdle()) {
        auto size = panelSize();
        auto report = onPreferredSizeChange;
        face = View(TimerStartView{controller, surfaceLimits, onNavigate, onTogglePibbet, onDismiss, onDismiss})
                   .onAppear([report, size] {
                       if (report) report(size);
                   })
                   .onChange(size, [report](const platform::display::Size&, const platform::display::Size& now) {
                       if (report) report(now);
                   });
    } else {
        face = TimerSessionPanel{controller, surfaceLimits, onNavigate, onTogglePibbet, onDismiss, onDismiss, onPreferredSizeChange};
    }
    // Escape and Ctrl+period dismiss.
    return face.onExitCommand(dismiss);
}

} // namespace orvane

#include "ui/timer/QuickFocusView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/TimerQuickControls.h"
#include "ui/timer/TimerSurfaceLimits.h"

namespace orvane {

using namespace platform::ui;

platform::display::Size QuickFocusView::panelSize() const {
    return surfaceLimits.maximumPanelSize(controller.taskSync().isUsable());
}

View QuickFocusView::body(Context& context) const {
    context.observe(controller.objectWillChange);
    context.observe(surfaceLimits.availableSize);
    auto size = panelSize();
    auto report = onPreferredSizeChange;
    auto dismiss = onDismiss;
    return VStack(HorizontalAlignment::center, 14,
                  {
                      Text("Quick Focus").font(OrvaneFont::bold18()).foreground(OrvanePalette::textPrimary()),
                      TimerQuickControls(controller, "quickFocus.status"),
                  })
        .padding(24)
        .frame({.maxWidth = infinity, .maxHeight = infinity})
        .background(OrvanePalette::canvas())
        .onExitCommand([dismiss] {
            if (dismiss) dismiss();
        })
        .onAppear([report, size] {
            if (report) report(size);
        })
        .onChange(size, [report](const platform::display::Size&, const platform::display::Size& now) {
            if (report) report(now);
        });
}

} // namespace orvane

#include "ui/timer/ContentView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/TimerQuickControls.h"
#include "ui/timer/TimerSurfaceLimits.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;

View ContentView::body(Context& context) const {
    context.observe(controller.objectWillChange);
    context.observe(surfaceLimits.availableSize);
    auto available = surfaceLimits.availableSize.get();
    platform::display::Size size{std::min(320.0, available.width), std::min(326.0, available.height)};
    auto report = onPreferredSizeChange;
    auto openDashboard = onOpenDashboard;
    return VStack(HorizontalAlignment::center, 14,
                  {
                      Text("ORVANE").font(OrvaneFont::bold18()).foreground(OrvanePalette::textPrimary()),
                      TimerQuickControls(controller, "popover.status"),
                      Button("Open Dashboard",
                             [openDashboard] {
                                 if (openDashboard) openDashboard();
                             })
                          .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::accentControl()}),
                  })
        .padding(24)
        .frame({.maxWidth = infinity, .maxHeight = infinity})
        .background(OrvanePalette::canvas())
        .onAppear([report, size] {
            if (report) report(size);
        })
        .onChange(size, [report](const platform::display::Size&, const platform::display::Size& now) {
            if (report) report(now);
        });
}

} // namespace orvane

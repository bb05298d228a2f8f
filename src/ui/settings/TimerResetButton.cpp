/*
 * Shows a button that has the controller reset the timer settings once the user confirms. A press
 * just raises a flag in the context's state; the alert is bound to that flag, and its destructive
 * choice makes the call.
 */
#include "ui/settings/TimerResetButton.h"

#include "platform/ui/Button.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View TimerResetButton::body(Context& context) const {
    auto confirmation = context.state<bool>(false);
    // Neither value is read here. Observing them builds the body again when a session or routine
    // starts or ends, so that `isIdle` is asked afresh.
    context.observe(controller->activeSession());
    context.observe(controller->activeTimerPresetRun());
    // The closure captures this local instead of `this`, so it does not depend on how long the
    // view value lives.
    FocusAppController* c = controller;
    return Button("Reset to defaults", "arrow.counterclockwise", [confirmation] { confirmation.set(true); })
        .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::compact})
        .disabled(!c->isIdle())
        .alert("Reset timer settings?", confirmation.binding(),
               {
                   AlertButton::destructive("Reset to Defaults", [c] { c->resetTimerSettings(); }),
                   AlertButton::cancel(),
               },
               "Restore default durations, automation and the signals in Sound. Your presets and current preset, project and world "
               "element selections will be kept.");
}

} // namespace orvane

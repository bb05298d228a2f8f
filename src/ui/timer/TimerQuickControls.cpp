/*
 * Stacks the controller's status text above a Start button and a row with Pause or Resume and
 * Cancel. Whether a session exists decides which buttons work: without one only Start is enabled,
 * with one only the other two. The buttons call straight into the controller and keep no state of
 * their own.
 */
#include "ui/timer/TimerQuickControls.h"

#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View TimerQuickControls(FocusAppController& controller, const std::string& statusIdentifier) {
    // The closures copy this pointer, so the controller must outlive the returned view.
    FocusAppController* c = &controller;
    const auto& session = controller.activeSession().get();
    // Without a session this is false, so the disabled button reads "Pause". The title alone
    // depends on it, as togglePause serves both directions.
    bool paused = session && session->status == SessionStatus::paused;
    auto secondary = OrvaneSecondaryButtonStyle{OrvanePalette::accentControl()};
    return VStack(HorizontalAlignment::center, 14,
                  {
                      Text(controller.statusText().get())
                          .font(OrvaneFont::regular14())
                          .foreground(OrvanePalette::textSecondary())
                          .multilineTextAlignment(TextAlignment::center)
                          .accessibilityIdentifier(statusIdentifier),
                      Button("Start", [c] { c->startFocus(); })
                          .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl()})
                          .disabled(session.has_value()),
                      HStack(10, {
                                     Button(paused ? "Resume" : "Pause", [c] { c->togglePause(); })
                                         .buttonStyle(secondary)
                                         .disabled(!session),
                                     Button("Cancel", [c] { c->cancelSession(); }).buttonStyle(secondary).disabled(!session),
                                 }),
                  });
}

} // namespace orvane

/*
 * Wraps the given content in a confirmation dialog bound to `isPresented`; the destructive button
 * carries the caller's action, and the cancel button carries none.
 */
#include "ui/timer/EndTimerPresetConfirmation.h"

namespace orvane {

using namespace platform::ui;

View EndTimerPresetConfirmation::body(const View& content) const {
    return content.confirmationDialog("End this timer preset?", isPresented,
                                      {AlertButton::destructive("End Preset", endPreset), AlertButton::cancel("Keep Running")},
                                      "Any current session and remaining rounds will be cancelled. Completed focus rounds and their world elements will be kept.");
}

} // namespace orvane

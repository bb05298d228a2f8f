/*
 * Forwards reading and choosing a timer preset to the controller, so that no second copy can
 * disagree with it.
 */
#include "ui/timer/TimerStartConfiguration.h"

#include "session/FocusAppController.h"

namespace orvane {

std::optional<TimerPreset> TimerStartConfiguration::selectedTimerPreset() const {
    return controller_.selectedTimerPreset();
}

void TimerStartConfiguration::selectTimerPreset(const std::optional<UUID>& presetID) {
    controller_.selectTimerPreset(presetID);
}

} // namespace orvane

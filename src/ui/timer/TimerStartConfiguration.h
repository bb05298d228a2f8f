#pragma once

// The model behind every control that sets up the next focus. The controller makes it on first use
// and keeps it; it holds the controller without owning it. The timer surfaces grow it with the
// project, world, species, minutes, intention and task choices.

#include "model/presets/TimerPreset.h"
#include "platform/foundation/UUID.h"

#include <optional>

namespace orvane {

class FocusAppController;

class TimerStartConfiguration {
public:
    explicit TimerStartConfiguration(FocusAppController& controller) : controller_(controller) {}
    TimerStartConfiguration(const TimerStartConfiguration&) = delete;
    TimerStartConfiguration& operator=(const TimerStartConfiguration&) = delete;

    // Whether the user chose the minutes, and the tree, themselves for the next start.
    bool explicitDuration = false;
    bool explicitElement = false;

    FocusAppController& controller() const { return controller_; }
    std::optional<TimerPreset> selectedTimerPreset() const;
    void selectTimerPreset(const std::optional<UUID>& presetID);

private:
    FocusAppController& controller_;
};

} // namespace orvane

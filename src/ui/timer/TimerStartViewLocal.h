#pragma once

// The start panel's own state while it is shown (shared by the files that build its parts).

#include "platform/ui/State.h"
#include "ui/timer/IntentionFieldText.h"
#include "ui/timer/TimerStartView.h"

#include <optional>

namespace orvane {

struct TimerStartView::Local {
    platform::ui::State<bool> noteFocused;
    platform::ui::State<bool> showsTaskPicker;
    platform::ui::State<std::optional<int>> ringPreviewMinutes;
    platform::ui::State<std::optional<IntentionEdit>> intentionEdit;
    // What lies above the Start button, and the Start button, each at its own height: the panel
    // grows to hold them.
    platform::ui::State<double> upperHeight;
    platform::ui::State<double> startHeight;
    bool reducesMotion = false;
};

} // namespace orvane

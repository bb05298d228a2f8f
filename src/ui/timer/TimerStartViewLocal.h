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
    bool reducesMotion = false;
};

} // namespace orvane

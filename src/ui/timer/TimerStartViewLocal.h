#pragma once

// The start panel's own state while it is shown (shared by the files that build its parts).

#include "platform/ui/State.h"
#include "ui/timer/TimerStartView.h"

#include <optional>
#include <string>

namespace orvane {

// The intention as the field holds it while the user types, and what the configuration kept of
// it after that keystroke. A preset's draft trims the text it stores, so reading it back at once
// would swallow a typed space before the next word; the field keeps its own text for as long as
// the configuration still holds what it stored from it.
struct IntentionEdit {
    std::string text;
    std::string stored;
    bool operator==(const IntentionEdit&) const = default;
};

struct TimerStartView::Local {
    platform::ui::State<bool> noteFocused;
    platform::ui::State<bool> showsTaskPicker;
    platform::ui::State<std::optional<int>> ringPreviewMinutes;
    platform::ui::State<std::optional<IntentionEdit>> intentionEdit;
    bool reducesMotion = false;
};

} // namespace orvane

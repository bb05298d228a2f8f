#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

namespace orvane {

class FocusAppController;

// "Reset to defaults" in the Timer page's header. It asks first; the controller resets only while
// nothing runs and reports a failure through its store warning, so the button shows nothing of
// its own. Disabled while a session or a routine is active.
struct TimerResetButton {
    FocusAppController* controller = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane

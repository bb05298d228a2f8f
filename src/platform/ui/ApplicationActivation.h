#pragma once

#include "platform/observe/Signal.h"

namespace orvane::platform::ui {

// Fires true when the program becomes active (one of its windows takes the keyboard focus) and
// false when it stops being active, so a page can look again at what may have changed while the
// user was in another program. The window that shows such a page hands down the display host's
// `activeChanged`:
//   view.environment<ApplicationActivationKey>(&host.activeChanged)
// and the page reads `context.environment().get<ApplicationActivationKey>()`. None where no window
// set it: the page then looks only when it is shown.
struct ApplicationActivationKey {
    using Value = platform::Signal<bool>*;
    static Value defaultValue() { return nullptr; }
};

} // namespace orvane::platform::ui

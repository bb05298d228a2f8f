#pragma once

#include "platform/observe/Signal.h"

namespace orvane::platform::ui {

// Fires true when the program becomes active (one of its windows takes the keyboard focus) and
// false when it stops being active: the display host's `activeChanged`, handed down by the window
// contents that show views, so a page can look again at what may have changed while the user was
// in another program:
//   context.environment().get<ApplicationActivationKey>()
// None where no window set it.
struct ApplicationActivationKey {
    using Value = platform::Signal<bool>*;
    static Value defaultValue() { return nullptr; }
};

} // namespace orvane::platform::ui

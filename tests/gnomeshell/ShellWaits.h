#pragma once

// What the tests under the real GNOME Shell share: how long they wait for the shell, and how.

#include "support/Within.h"

#include <X11/Xlib.h>

namespace orvane::testing {

// Generous: the shell draws with the CPU here, on a machine other builds keep busy. Nothing waits
// this long when all is well; each wait ends as soon as what it waits for is there.
constexpr double shellPatience = 60;

// Windows go away while the tests look at them: a request about one that is gone is no fault.
inline int ignoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace orvane::testing

#pragma once

// The whole seconds left of the active session, for the clock texts. They watch this small object
// rather than the controller, so a second that passes redraws only the clocks.

#include "platform/observe/Published.h"

#include <cstdint>

namespace orvane {

class FocusClockState {
public:
    platform::Published<std::int64_t> remainingWholeSeconds{0};

    // Publishes the remaining seconds rounded up (299.2 shows as 300, 0.2 as 1); never below 0.
    void update(double remainingSeconds);
};

} // namespace orvane

#include "session/FocusClockState.h"

#include <cmath>

namespace orvane {

void FocusClockState::update(double remainingSeconds) {
    double whole = std::ceil(remainingSeconds);
    std::int64_t seconds = 0;
    // NaN fails the first test; anything beyond a day of seconds cannot come from a sane session.
    if (whole > 0) seconds = whole < 1e15 ? static_cast<std::int64_t>(whole) : static_cast<std::int64_t>(1e15);
    remainingWholeSeconds.set(seconds);
}

} // namespace orvane

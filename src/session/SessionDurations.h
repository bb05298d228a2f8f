#pragma once

// Lengths that reach a session from stored data or from a caller, brought into a range the timer
// can count with: at least one second, never NaN, never beyond a day.

#include "model/session/FocusSession.h"
#include "model/session/SessionDurationLimits.h"

#include <cstdint>

namespace orvane {

// NaN and anything below 1 become 1; anything above the maximum becomes the maximum.
double sanitizedDurationSeconds(double seconds);

// `minutes` × 60 as a sanitised length. The minutes are clamped before they are multiplied, so a
// huge count cannot overflow.
double durationSecondsForMinutes(std::int64_t minutes);

// A session whose planned and runtime lengths are sanitised and whose elapsed seconds are finite
// (NaN becomes 0) and within 0…planned.
FocusSession sanitizedSession(FocusSession session);

} // namespace orvane

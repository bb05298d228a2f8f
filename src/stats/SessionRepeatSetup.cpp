/*
 * Prepares a past session for repeating, turning its planned seconds into minutes.
 */
#include "stats/SessionRepeatSetup.h"

#include <algorithm>
#include <cmath>

namespace orvane {

std::int64_t repeatDurationMinutes(double plannedDurationSeconds) {
    const double minutes = std::round(plannedDurationSeconds / 60);
    // NaN compares false with both bounds, so clamping would let it through to an undefined cast.
    if (std::isnan(minutes)) return 1;
    return static_cast<std::int64_t>(std::clamp(minutes, 1.0, 180.0));
}

SessionRepeatSetup SessionRepeatSetup::of(const FocusSession& session) {
    return {session.id, session.projectId, repeatDurationMinutes(session.plannedDurationSeconds), session.focusIntention};
}

} // namespace orvane

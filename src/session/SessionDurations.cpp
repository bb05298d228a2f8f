/*
 * Clamps session lengths before a timer counts with them. Minutes are turned into seconds and pass
 * through the same clamp as the lengths of a stored session.
 */
#include "session/SessionDurations.h"

#include <cmath>

namespace orvane {

double sanitizedDurationSeconds(double seconds) {
    // NaN fails every comparison, so it needs its own test; infinity falls to the maximum.
    if (std::isnan(seconds) || seconds < 1) return 1;
    return seconds > maximumSessionSeconds ? maximumSessionSeconds : seconds;
}

double durationSecondsForMinutes(std::int64_t minutes) {
    constexpr std::int64_t maximumMinutes = static_cast<std::int64_t>(maximumSessionSeconds / 60);
    if (minutes < 0) minutes = 0;
    if (minutes > maximumMinutes) minutes = maximumMinutes;
    // Zero or negative minutes arrive here as 0 and leave as 1 second.
    return sanitizedDurationSeconds(static_cast<double>(minutes * 60));
}

FocusSession sanitizedSession(FocusSession session) {
    session.plannedDurationSeconds = sanitizedDurationSeconds(session.plannedDurationSeconds);
    session.runtimeDurationSeconds = sanitizedDurationSeconds(session.runtimeDurationSeconds);
    double actual = session.actualDurationSeconds;
    if (std::isnan(actual) || actual < 0) actual = 0;
    // The cap is the planned length already sanitised above, so that step must come first.
    if (actual > session.plannedDurationSeconds) actual = session.plannedDurationSeconds;
    session.actualDurationSeconds = actual;
    if (session.lastStartedAt && !session.lastStartedAt->isFinite()) session.lastStartedAt.reset();
    return session;
}

} // namespace orvane

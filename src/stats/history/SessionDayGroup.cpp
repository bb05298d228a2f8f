/*
 * Compares day groups by day, then sessions pairwise in order; identical pointers skip the full
 * comparison, and different lengths are unequal.
 */
#include "stats/history/SessionDayGroup.h"

#include <algorithm>

namespace orvane {

bool SessionDayGroup::operator==(const SessionDayGroup& other) const {
    return day == other.day &&
           std::equal(sessions.begin(), sessions.end(), other.sessions.begin(), other.sessions.end(),
                      [](const FocusSession* a, const FocusSession* b) { return a == b || *a == *b; });
}

} // namespace orvane

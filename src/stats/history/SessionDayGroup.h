#pragma once

#include "model/session/FocusSession.h"

#include <algorithm>
#include <vector>

namespace orvane {

// One calendar day of the History list. The sessions are those of the list the groups were made
// from, pointed to rather than copied; they stay valid as long as that list does.
struct SessionDayGroup {
    Date day;                                  // the start of the day; also what identifies the group
    std::vector<const FocusSession*> sessions; // in listing order, never empty

    bool operator==(const SessionDayGroup& other) const {
        return day == other.day && std::equal(sessions.begin(), sessions.end(), other.sessions.begin(),
                                              other.sessions.end(),
                                              [](const FocusSession* a, const FocusSession* b) { return a == b || *a == *b; });
    }
};

} // namespace orvane

#pragma once

#include "model/session/FocusSession.h"

#include <vector>

namespace orvane {

// One calendar day of the History list. The sessions are those of the list the groups were made
// from, pointed to rather than copied; they stay valid as long as that list does.
struct SessionDayGroup {
    Date day;                                  // the start of the day; also what identifies the group
    std::vector<const FocusSession*> sessions; // in listing order, never empty

    // Same day and equal sessions, wherever they are kept.
    bool operator==(const SessionDayGroup& other) const;
};

} // namespace orvane

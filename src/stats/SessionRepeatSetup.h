#pragma once

#include "model/session/FocusSession.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// A past focus session prepared to be run again: its project, its planned length in whole minutes
// and its intention.
struct SessionRepeatSetup {
    UUID sourceSessionID; // also what identifies the setup
    std::optional<UUID> projectID;
    std::int64_t durationMinutes = 25; // 1 … 180
    std::optional<std::string> focusIntention;

    bool operator==(const SessionRepeatSetup&) const = default;

    // The setup of `session`, from its planned length rather than the time actually focused.
    static SessionRepeatSetup of(const FocusSession& session);
};

// Planned seconds as whole minutes, halves away from zero, kept within 1 … 180. NaN gives 1, and
// infinite or huge lengths are held at 180 before they become an integer.
std::int64_t repeatDurationMinutes(double plannedDurationSeconds);

} // namespace orvane

#pragma once

#include "model/session/FocusSession.h"
#include "platform/foundation/UUID.h"
#include "session/RepeatSetupResult.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

class FocusAppController;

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

// Why the session's setup cannot be prepared now, as the result preparing it would give: a
// session running, a break pending, or its project no longer among the current ones. None: the
// pages offer it (a preset run between its sessions still refuses it when pressed).
std::optional<RepeatSetupResult> repeatSetupBlock(const FocusSession& session, const FocusAppController& controller);

// Prepares the session's setup as the next focus and words the result as the pages show it.
std::string prepareRepeatFocus(const FocusSession& session, FocusAppController& controller, bool copiesIntention);
// "Next focus prepared: Writing · 25 min.", or why nothing was prepared.
std::string repeatFocusMessage(RepeatSetupResult result, const FocusAppController& controller);

} // namespace orvane

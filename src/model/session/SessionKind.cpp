/*
 * Converts session kinds and statuses to their stored strings and back. Each reader walks its list
 * of values and compares them through toString, so the spellings stand only in the two switches.
 */
#include "model/session/SessionKind.h"
#include "model/session/SessionStatus.h"

namespace orvane {

std::string_view toString(SessionKind kind) {
    switch (kind) {
    case SessionKind::focus: return "focus";
    case SessionKind::shortBreak: return "shortBreak";
    case SessionKind::longBreak: return "longBreak";
    }
    return "focus";
}

std::optional<SessionKind> sessionKindFromString(std::string_view text) {
    // A kind missing from this list could still be written but would not be read back.
    for (auto kind : {SessionKind::focus, SessionKind::shortBreak, SessionKind::longBreak})
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

std::string_view toString(SessionStatus status) {
    switch (status) {
    case SessionStatus::running: return "running";
    case SessionStatus::paused: return "paused";
    case SessionStatus::completed: return "completed";
    case SessionStatus::cancelled: return "cancelled";
    }
    // Only a value outside the enumerators gets here, and it is written as running.
    return "running";
}

std::optional<SessionStatus> sessionStatusFromString(std::string_view text) {
    for (auto status : {SessionStatus::running, SessionStatus::paused, SessionStatus::completed, SessionStatus::cancelled})
        if (toString(status) == text) return status;
    return std::nullopt;
}

} // namespace orvane

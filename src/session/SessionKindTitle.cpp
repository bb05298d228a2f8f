/*
 * Turns a session kind into its title; a value outside the enumerators reads as "Focus".
 */
#include "session/SessionKindTitle.h"

namespace orvane {

std::string sessionKindTitle(SessionKind kind) {
    switch (kind) {
    case SessionKind::focus: return "Focus";
    case SessionKind::shortBreak: return "Short Break";
    case SessionKind::longBreak: return "Long Break";
    }
    return "Focus";
}

} // namespace orvane

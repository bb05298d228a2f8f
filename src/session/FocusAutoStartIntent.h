#pragma once

// What an automatic start will start: a break of a kind, or a plain focus session.

#include "model/session/SessionKind.h"

#include <string>

namespace orvane {

struct FocusAutoStartIntent {
    enum class Case { breakSession, focus };

    Case intentCase = Case::focus;
    SessionKind breakKind = SessionKind::shortBreak;   // only meaningful for a break

    static FocusAutoStartIntent breakSession(SessionKind kind) { return {Case::breakSession, kind}; }
    static FocusAutoStartIntent focus() { return {Case::focus, SessionKind::shortBreak}; }

    bool operator==(const FocusAutoStartIntent& other) const {
        return intentCase == other.intentCase && (intentCase == Case::focus || breakKind == other.breakKind);
    }

    // "Focus", or the break kind's title ("Short Break", "Long Break", and "Focus" for a focus kind).
    std::string title() const;
};

} // namespace orvane

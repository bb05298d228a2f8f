/*
 * Lets a test move time by hand: a loop starting at a fixed UTC moment, a diagnostics recorder
 * that reads the same loop's clock, and ready-made running or paused sessions. A test advances the
 * loop, compares now() with the dates in a session, and reads events() or count() to see what was
 * recorded on the way.
 */
#pragma once

// A manual run loop with its fake clock and a recorder that keeps every event: the time sources
// every engine test injects.

#include "diagnostics/AppDiagnostics.h"
#include "model/session/FocusSession.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/UtcDate.h"

#include <algorithm>
#include <vector>

namespace orvane::testing {

// The recorder is handed the addresses of the loop's clock and of the log, so both must stay
// declared before it.
struct EngineClock {
    platform::ManualRunLoop loop{utc(2026, 3, 2, 10, 0, 0)};
    platform::CapturingSystemLog log;
    AppDiagnostics diagnostics{nullptr, false, &loop.fakeClock(), &log};

    EngineClock() { diagnostics.setEnabled(true); }

    Date now() const { return const_cast<platform::ManualRunLoop&>(loop).clock().now(); }

    // Drops recordingEnabled, which belongs to switching the recorder on, so that a test can
    // compare the whole list with what it expects.
    std::vector<DiagnosticEvent> events() const {
        std::vector<DiagnosticEvent> list;
        for (const auto& entry : diagnostics.entries())
            if (entry.event != DiagnosticEvent::recordingEnabled) list.push_back(entry.event);
        return list;
    }
    int count(DiagnosticEvent event) const {
        auto list = events();
        return static_cast<int>(std::count(list.begin(), list.end(), event));
    }
};

// A running session started at `start` with the given lengths.
inline FocusSession runningSession(Date start, double planned, double runtime = -1,
                                   SessionKind kind = SessionKind::focus) {
    FocusSession s;
    s.id = UUID::random();
    s.startedAt = start;
    s.lastStartedAt = start;
    s.kind = kind;
    s.plannedDurationSeconds = planned;
    // A negative runtime means real time: the session runs for as long as it is planned.
    s.runtimeDurationSeconds = runtime < 0 ? planned : runtime;
    s.status = SessionStatus::running;
    return s;
}

inline FocusSession pausedSession(Date start, double planned, double actual) {
    FocusSession s = runningSession(start, planned);
    // With no last start, the elapsed time rests on actualDurationSeconds alone.
    s.lastStartedAt.reset();
    s.actualDurationSeconds = actual;
    s.status = SessionStatus::paused;
    return s;
}

} // namespace orvane::testing

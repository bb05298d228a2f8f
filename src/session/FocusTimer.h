#pragma once

// The wall-clock timer of the one active session, a focus session or a break. It never counts
// ticks: every tick, pause, resume and refresh recomputes the elapsed time from the session's
// stored fields and the date, so a session survives sleep, a stalled main thread or a relaunch
// without drift. It saves nothing; its owner saves after every change.

#include "model/session/FocusSession.h"
#include "platform/foundation/Date.h"
#include "platform/runloop/RunLoop.h"

#include <functional>
#include <optional>

namespace orvane {

class AppDiagnostics;

class FocusTimer {
public:
    // Null arguments take the main run loop, the shared recorder and the system's current date.
    explicit FocusTimer(std::function<Date()> nowProvider = nullptr, platform::RunLoop* loop = nullptr,
                        AppDiagnostics* diagnostics = nullptr);
    FocusTimer(const FocusTimer&) = delete;
    FocusTimer& operator=(const FocusTimer&) = delete;

    // The running or paused session. A new session is assigned here directly, followed by
    // `update(now, false)` and `startTicker()`.
    std::optional<FocusSession> activeSession;
    // The progress (0…1) and remaining seconds of the active session at the last refresh.
    double progress() const { return progress_; }
    double remainingSeconds() const { return remainingSeconds_; }

    // Called after every change of the session, the progress or the remaining seconds.
    std::function<void()> onChanged;
    // Called, after `onChanged`, with a session that has just completed.
    std::function<void(const FocusSession&)> onCompleted;
    // Where every "now" of the owner comes from.
    std::function<Date()> nowProvider;
    Date now() const { return nowProvider(); }

    // Makes `session` the active one: a finished one leaves the timer idle, one whose end lies at
    // or before `now` completes at once, anything else continues from its stored times.
    void restore(const FocusSession& session, Date now);
    // Recomputes progress and remaining; tells `onChanged` when they changed or when forced.
    void update(Date now, bool force);
    // A one-second ticker for a running active session; none otherwise.
    void startTicker();
    void invalidateTicker();
    bool hasTicker() const;
    // Refreshes a running session and completes it once its time is up.
    void tick(Date now);
    void pause(Date now);
    void resume(Date now);
    // The cancelled session, or none when there was no session.
    std::optional<FocusSession> cancel(Date now);

private:
    void complete(Date endDate);

    platform::RunLoop& loop_;
    AppDiagnostics& diagnostics_;
    double progress_ = 0;
    double remainingSeconds_ = 0;
    platform::Timer ticker_;
};

} // namespace orvane

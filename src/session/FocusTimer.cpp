/*
 * Drives one session by dates: the ticker calls tick(), which either refreshes the numbers through
 * update() or ends the session through complete(). restore() enters the same paths for a stored
 * session, completing it at once if its end has passed. pause(), resume() and cancel() edit a copy
 * of the session, then put it back or drop it, and keep the ticker in step with the status.
 */
#include "session/FocusTimer.h"

#include "diagnostics/AppDiagnostics.h"
#include "platform/runloop/Clock.h"
#include "session/SessionDurations.h"

namespace orvane {

namespace {
// In seconds. A late firing costs no accuracy, because tick() works from the date and not from the
// number of firings.
constexpr double tickInterval = 1.0;
constexpr double tickTolerance = 0.25;

// A negative elapsed time counts as 0, and so does NaN, which fails the comparison.
double elapsedAt(const FocusSession& session, Date date) {
    double elapsed = session.elapsedSeconds(date);
    return elapsed > 0 ? elapsed : 0;
}
} // namespace

FocusTimer::FocusTimer(std::function<Date()> provider, platform::RunLoop* loop, AppDiagnostics* diagnostics)
    : nowProvider(provider ? std::move(provider) : [] { return platform::SystemClock::shared().now(); }),
      loop_(loop ? *loop : platform::RunLoop::main()),
      diagnostics_(diagnostics ? *diagnostics : AppDiagnostics::shared()) {}

void FocusTimer::update(Date now, bool force) {
    double progress = activeSession ? activeSession->progress(now) : 0;
    double remaining = activeSession ? activeSession->remainingSeconds(now) : 0;
    // Unchanged numbers stay silent. pause() and resume() force the call because the status has
    // changed even where progress and remaining time have not.
    if (!force && progress == progress_ && remaining == remainingSeconds_) return;
    progress_ = progress;
    remainingSeconds_ = remaining;
    if (onChanged) onChanged();
}

void FocusTimer::startTicker() {
    // Cancelling first keeps repeated calls from leaving two tickers, and stops the old one when
    // the session is not running.
    invalidateTicker();
    if (!activeSession || activeSession->status != SessionStatus::running) return;
    // The handle is ours: dropping it with the timer cancels the firings, so `this` stays valid.
    ticker_ = loop_.repeating(tickInterval, [this] { tick(now()); }, tickTolerance);
}

void FocusTimer::invalidateTicker() { ticker_.cancel(); }

bool FocusTimer::hasTicker() const { return ticker_.isScheduled(); }

void FocusTimer::tick(Date now) {
    if (!activeSession) return;
    if (activeSession->status != SessionStatus::running) {
        update(now, false);
        return;
    }
    if (elapsedAt(*activeSession, now) < activeSession->plannedDurationSeconds) {
        update(now, false);
        return;
    }
    // However late this tick comes (sleep, a busy main thread, a relaunch), the session ends at
    // its expected end, so a sleeping laptop still credits exactly the planned time.
    complete(activeSession->expectedEndDate().value_or(now));
}

void FocusTimer::complete(Date endDate) {
    diagnostics_.record(DiagnosticEvent::sessionCompleted);
    // Copied because activeSession is emptied before onCompleted receives the session.
    FocusSession session = *activeSession;
    double elapsed = elapsedAt(session, endDate);
    // Capped at the plan: if a tick has to pass its own date and finds 1503 s elapsed of 1500
    // planned, 1500 is credited.
    session.actualDurationSeconds = elapsed < session.plannedDurationSeconds ? elapsed : session.plannedDurationSeconds;
    session.endedAt = endDate;
    session.lastStartedAt.reset();
    session.status = SessionStatus::completed;
    activeSession.reset();
    progress_ = 1;
    remainingSeconds_ = 0;
    invalidateTicker();
    // State and ticker are settled before the callbacks, and nothing here touches them afterwards,
    // so onCompleted can assign the next session and start its ticker.
    if (onChanged) onChanged();
    if (onCompleted) onCompleted(session);
}

void FocusTimer::restore(const FocusSession& stored, Date now) {
    invalidateTicker();
    // A finished record leaves progress at 0, not at the 1 that complete() sets, and does not call
    // onCompleted again.
    if (stored.status == SessionStatus::completed || stored.status == SessionStatus::cancelled) {
        activeSession.reset();
        progress_ = 0;
        remainingSeconds_ = 0;
        if (onChanged) onChanged();
        return;
    }
    // A stored record may carry a damaged length; the timer only ever counts with sane ones.
    activeSession = sanitizedSession(stored);
    diagnostics_.record(DiagnosticEvent::sessionRestored);
    // Uses the expected end rather than now, so time spent with the program closed is not
    // credited. A session without an expected end skips this.
    if (auto end = activeSession->expectedEndDate(); end && now >= *end) {
        complete(*end);
        return;
    }
    update(now, true);
    startTicker();
}

void FocusTimer::pause(Date now) {
    if (!activeSession) return;
    diagnostics_.record(DiagnosticEvent::sessionPaused);
    FocusSession session = *activeSession;
    if (session.status == SessionStatus::running) {
        // The elapsed time is stored before lastStartedAt is cleared, so the stretch just run is
        // not lost.
        if (session.lastStartedAt) session.actualDurationSeconds = elapsedAt(session, now);
        session.lastStartedAt.reset();
        session.status = SessionStatus::paused;
    }
    activeSession = session;
    invalidateTicker();
    update(now, true);
}

void FocusTimer::resume(Date now) {
    if (!activeSession) return;
    diagnostics_.record(DiagnosticEvent::sessionResumed);
    FocusSession session = *activeSession;
    // A session already running keeps its lastStartedAt; replacing it would drop the time run
    // since then.
    if (session.status == SessionStatus::paused) {
        session.lastStartedAt = now;
        session.status = SessionStatus::running;
    }
    activeSession = session;
    update(now, true);
    startTicker();
}

std::optional<FocusSession> FocusTimer::cancel(Date now) {
    if (!activeSession) return std::nullopt;
    diagnostics_.record(DiagnosticEvent::sessionCancelled);
    FocusSession session = *activeSession;
    // A session that is not running keeps the duration it already holds, such as the one pause()
    // stored.
    if (session.runs()) session.actualDurationSeconds = elapsedAt(session, now);
    session.endedAt = now;
    session.lastStartedAt.reset();
    session.status = SessionStatus::cancelled;
    activeSession.reset();
    progress_ = 0;
    remainingSeconds_ = 0;
    invalidateTicker();
    // onCompleted stays silent for a cancelled session; the caller gets it as the return value
    // instead.
    if (onChanged) onChanged();
    return session;
}

} // namespace orvane

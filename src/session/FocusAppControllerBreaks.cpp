// The in-between state after a completed plain session: the pending break, the five-second
// countdown to an automatic start, the repeated alarm, and the retry of a completion whose save
// failed.

#include "session/FocusAppController.h"

#include "diagnostics/AppDiagnostics.h"
#include "session/SessionDurations.h"
#include "session/SessionKindTitle.h"

namespace orvane {

namespace {
// Takes the controller from one plain session to the next: a pending break is started by hand,
// started by a countdown, or skipped, while an alarm may repeat. Countdown and alarm each pair an
// observable value with a scheduler; the value says whether they are active, and a tick that finds
// it cleared cancels its own scheduler. Starting or skipping a break ends both. A completion that
// is still unsaved is retried before a start, and the start is refused if it stays unsaved.
constexpr std::int64_t countdownSeconds = 5;
} // namespace

void FocusAppController::stopNagAlarm() {
    if (!isNagAlarmActive_.get()) return;
    isNagAlarmActive_.set(false);
    nagRepeatsRemaining_ = 0;
    nagScheduler_->cancel();
}

void FocusAppController::cancelAutoStartCountdown() {
    if (!autoStartCountdown_.get()) return;
    autoStartCountdown_.set(std::nullopt);
    autoStartScheduler_->cancel();
}

void FocusAppController::cancelCountdownShowingReady() {
    const auto& countdown = autoStartCountdown_.get();
    if (!countdown) return;
    // The intent is copied out first, because cancelling empties the optional that countdown
    // refers to.
    FocusAutoStartIntent intent = countdown->intent;
    cancelAutoStartCountdown();
    statusText_.set(intent.intentCase == FocusAutoStartIntent::Case::focus ? "Ready to focus" : intent.title() + " ready");
}

void FocusAppController::startAutoStartCountdown(const FocusAutoStartIntent& intent) {
    if (activeTimerPresetRun_.get()) return;
    if (pendingCompletionSession_) return;
    // The full count is shown at once and the first tick comes a second later: 5 is set here, the
    // ticks show 4, 3, 2 and 1, and the fifth reaches 0 and starts the session.
    FocusAutoStartCountdown countdown{intent, countdownSeconds};
    autoStartCountdown_.set(countdown);
    statusText_.set(countdown.statusText());
    autoStartScheduler_->schedule(1.0, [this] { autoStartCountdownTick(); });
}

void FocusAppController::autoStartCountdownTick() {
    const auto& countdown = autoStartCountdown_.get();
    if (!countdown) {
        autoStartScheduler_->cancel();
        return;
    }
    // A copy, so that the intent can still be read after the countdown is cleared below.
    FocusAutoStartCountdown next = *countdown;
    next.remainingSeconds -= 1;
    if (next.remainingSeconds > 0) {
        autoStartCountdown_.set(next);
        statusText_.set(next.statusText());
        return;
    }
    cancelAutoStartCountdown();
    if (next.intent.intentCase == FocusAutoStartIntent::Case::focus) beginFocusSession(std::nullopt, true);
    else startBreak();
}

void FocusAppController::startBreak() {
    cancelAutoStartCountdown();
    stopNagAlarm();
    if (activeTimerPresetRun_.get()) return;
    // The pending break is read only after this, because a completion saved here changes it: a
    // focus sets the next break, a break clears it.
    if (!resolvePendingCompletion()) return;
    auto pending = pendingBreakKind_.get();
    if (!pending) return;
    SessionKind kind = *pending;
    std::int64_t minutes = kind == SessionKind::longBreak ? settings_.get().longBreakMinutes : settings_.get().shortBreakMinutes;

    // The break stops being pending before the preferences are saved, and is put back when that
    // save fails, so the user can try the same start again.
    pendingBreakKind_.set(std::nullopt);
    if (!saveStartingPreferences()) {
        pendingBreakKind_.set(kind);
        return;
    }

    Date start = now();
    timer_->invalidateTicker();
    FocusSession session;
    session.id = UUID::random();
    session.worldID = "tannewyk";
    session.startedAt = start;
    session.lastStartedAt = start;
    session.kind = kind;
    session.plannedDurationSeconds = durationSecondsForMinutes(minutes);
    session.runtimeDurationSeconds = session.plannedDurationSeconds;
    session.actualDurationSeconds = 0;
    session.status = SessionStatus::running;
    timer_->activeSession = session;
    diagnostics_.record(DiagnosticEvent::sessionStarted);
    timer_->update(start, false);
    timer_->startTicker();

    if (saveCurrentSession(std::nullopt)) statusText_.set(sessionKindTitle(kind) + " running");
    else timer_->cancel(now());   // dropped, not saved: the break is neither running nor pending
    syncFromTimer();
}

void FocusAppController::skipBreak() {
    cancelAutoStartCountdown();
    stopNagAlarm();
    // Within a preset run the break is already a running session that has to be cancelled and
    // stored. A plain break is merely pending here, so clearing the kind is enough.
    const auto& run = activeTimerPresetRun_.get();
    if (run && run->phase == TimerPresetRunPhase::break_) {
        skipPresetBreak();
        return;
    }
    auto pending = pendingBreakKind_.get();
    pendingBreakKind_.set(std::nullopt);
    if (savePreferences()) {
        statusText_.set("Ready to focus");
        syncFromTimer();
    } else {
        pendingBreakKind_.set(pending);
    }
}

// Has to be called after startAutoStartCountdown, as the completion handlers do, since the check
// below sees only a countdown that is already set. The first alarm sounds one interval later, not
// at once.
void FocusAppController::startNagAlarm() {
    const auto& settings = settings_.get();
    if (!settings.nagAlarmEnabled) return;
    // An automatic start and the alarm never sound together.
    if (autoStartCountdown_.get()) return;
    if (activeTimerPresetRun_.get()) return;
    if (pendingCompletionSession_) return;
    nagRepeatsRemaining_ = settings.nagAlarmRepeatCount;
    isNagAlarmActive_.set(true);
    nagScheduler_->schedule(static_cast<double>(settings.nagAlarmIntervalSeconds), [this] { nagAlarmTick(); });
}

void FocusAppController::nagAlarmTick() {
    if (!isNagAlarmActive_.get()) {
        nagScheduler_->cancel();
        return;
    }
    // With a repeat count of 3 the ticks leave 2, 1 and 0; each plays the alarm, and the third
    // also stops it.
    nagRepeatsRemaining_ -= 1;
    duckFocusSound();
    feedback_->playNagAlarm();
    if (nagRepeatsRemaining_ > 0) return;
    stopNagAlarm();
}

bool FocusAppController::resolvePendingCompletion() {
    if (!pendingCompletionSession_) return true;
    handleTimerCompletion(*pendingCompletionSession_);
    if (pendingCompletionSession_) return false;
    // The retry runs inside a start: whatever continuation the completion set going (the
    // countdown, the repeated alarm) would otherwise run on into the session now starting.
    cancelAutoStartCountdown();
    stopNagAlarm();
    return true;
}

} // namespace orvane

// Starting, pausing, resuming and cancelling a plain focus session, and holding it across sleep.
// Every operation changes the session in the timer, saves it, rolls the timer back when the save
// fails, then synchronises everything that follows the timer.

#include "session/FocusAppController.h"

#include "diagnostics/AppDiagnostics.h"
#include "model/session/FocusIntention.h"
#include "persistence/WorldStore.h"
#include "session/SessionDurations.h"
#include "session/SessionKindTitle.h"

#include <exception>

namespace orvane {

namespace {
// What a failed save at the start of a focus leaves undone, said with a full disk.
constexpr const char* focusNotStarted = "No focus session was started.";

// The wording for a session that runs again, after a pause or after sleep; a break is named by its
// kind.
std::string runningStatus(const FocusSession& session) {
    return session.kind == SessionKind::focus ? "Focus in progress" : sessionKindTitle(session.kind) + " running";
}
} // namespace

bool FocusAppController::isIdle() const { return !activeSession_.get() && !activeTimerPresetRun_.get(); }

// The setup is held back while a session or a preset run is active, even if onboarding and the
// setup itself are both still open.
bool FocusAppController::shouldPresentDisplaySetup() const {
    return !hasCompletedOnboarding_.get() && !store_.isDisplaySetupCompleted() && !activeSession_.get() &&
           !activeTimerPresetRun_.get();
}

// Stricter than the negation of isIdle: a pending break blocks as well, although no timer is
// running then.
bool FocusAppController::updateBlockingActivityExists() const {
    return activeSession_.get() || activeTimerPresetRun_.get() || pendingBreakKind_.get();
}

// A run waiting for its next focus goes first; otherwise the selected preset decides between a
// preset run and a plain session. A run in its focus or break phase falls through to one of the
// two starts, which returns without starting when it sees the active run.
void FocusAppController::startFocus() {
    cancelAutoStartCountdown();
    stopNagAlarm();
    const auto& run = activeTimerPresetRun_.get();
    if (run && run->phase == TimerPresetRunPhase::awaitingFocus) {
        startNextPresetRound();
        return;
    }
    if (!selectedTimerPresetID_.get()) beginFocusSession(std::nullopt, true);
    else startTimerPreset();
}

void FocusAppController::startIntroductoryFocus() {
    if (hasCompletedOnboarding_.get()) {
        startFocus();
        return;
    }
    cancelAutoStartCountdown();
    stopNagAlarm();
    // Onboarding completes when this session completes.
    beginFocusSession(300, false);
}

// Without a duration the focus minutes of the settings apply. When completesOnboarding is false,
// onboarding stays open and handleFocusCompletion closes it once the session is saved.
void FocusAppController::beginFocusSession(std::optional<double> durationSeconds, bool completesOnboarding) {
    // There is one slot for an unsaved completion. Starting while it is full would let the
    // completion of the new session overwrite the old one.
    if (!resolvePendingCompletion()) return;
    if (timer_->activeSession || activeTimerPresetRun_.get()) return;
    if (completesOnboarding) {
        didCompleteIntroductoryFocus_.set(false);
        completeOnboarding();
    }
    feedback_->prepare();
    completionEffect_.set(std::nullopt);

    // Remembered so that a start refused by a failed preferences save leaves the pending break as
    // it was.
    auto previousBreak = pendingBreakKind_.get();
    pendingBreakKind_.set(std::nullopt);
    if (!saveStartingPreferences(focusNotStarted)) {
        pendingBreakKind_.set(previousBreak);
        return;
    }

    // The introductory focus passes 300, which is five minutes; a plain start passes nothing and
    // uses the setting.
    double duration = durationSeconds ? sanitizedDurationSeconds(*durationSeconds)
                                      : durationSecondsForMinutes(settings_.get().focusMinutes);
    Date start = now();
    timer_->invalidateTicker();
    FocusSession session;
    session.id = UUID::random();
    session.projectId = selectedProjectID_.get();
    session.worldID = worldIDOrDefault(activeWorldID_.get());
    session.startedAt = start;
    session.lastStartedAt = start;
    session.kind = SessionKind::focus;
    session.status = SessionStatus::running;
    session.actualDurationSeconds = 0;
    session.plannedDurationSeconds = duration;
    session.runtimeDurationSeconds = duration;
    session.rewardTreeSpeciesID = settings_.get().selectedTreeSpeciesID;
    session.focusIntention = normalizedFocusIntention(focusIntentionDraft_.get());

    timer_->activeSession = session;
    diagnostics_.record(DiagnosticEvent::sessionStarted);
    timer_->update(start, false);
    timer_->startTicker();

    if (saveCurrentSession(taskSync_->selectedTask(), focusNotStarted)) {
        // Authorised only after the session is stored, so a start that gets dropped does not
        // release the session's audio. It comes before the synchronisation at the end.
        sessionAudio_->authorizedSessionID = session.id;
        // Cleared only on success; after a failed save the typed intention is still there for the
        // next attempt.
        focusIntentionDraft_.set("");
        savePreferences();
        statusText_.set("Focus in progress");
    } else {
        // Nothing was stored: the session is dropped, and the status and message of the failed
        // save stay.
        timer_->cancel(now());
    }
    syncFromTimer();
}

// Stores the task and the session with one save. On failure it sets the message and the status but
// leaves the timer alone: undoing the change there is the caller's job, by restore for a pause or
// resume and by cancel for a new session. Having no session counts as success.
bool FocusAppController::saveCurrentSession(const std::optional<ExternalTaskReference>& task, const char* notDone) {
    if (!timer_->activeSession) return true;
    try {
        store_.saveSessionTask(task, *timer_->activeSession);
        store_.upsertSession(*timer_->activeSession);
        store_.save();
    } catch (const std::exception& error) {
        setPersistenceErrorMessage(saveFailure("ORVANE could not save the current session.", error, notDone));
        statusText_.set("Local data could not be saved");
        return false;
    }
    if (task) reloadSessionTasks();
    setPersistenceErrorMessage(std::nullopt);
    return true;
}

void FocusAppController::togglePause() {
    if (!timer_->activeSession) return;
    // Taken before the timer changes the session, because restoring after a failed save needs the
    // earlier state.
    FocusSession before = *timer_->activeSession;
    Date date = now();
    bool resuming = before.status == SessionStatus::paused;
    if (resuming) {
        timer_->resume(date);
        // Set before the save, so that a failed save can replace it with its own status.
        statusText_.set(runningStatus(before));
    } else {
        timer_->pause(date);
        statusText_.set("Session paused");
    }
    if (!saveCurrentSession(std::nullopt)) timer_->restore(before, now());
    else if (resuming) sessionAudio_->authorizedSessionID = before.id;
    syncFromTimer();
}

void FocusAppController::cancelSession() {
    cancelAutoStartCountdown();
    stopNagAlarm();
    // This also covers a run that waits for its next focus, when the timer holds no session:
    // cancelling then ends the whole run.
    if (activeTimerPresetRun_.get()) {
        endTimerPreset();
        return;
    }
    if (!timer_->activeSession) return;
    // The snapshot is for putting the session back; what gets stored is the cancelled session the
    // timer returns.
    FocusSession before = *timer_->activeSession;
    auto cancelled = timer_->cancel(now());
    if (!cancelled) return;
    try {
        store_.upsertSession(*cancelled);
        store_.save();
    } catch (const std::exception& error) {
        timer_->restore(before, now());
        setPersistenceErrorMessage(saveFailure("ORVANE could not save the cancelled session.", error));
        statusText_.set("Local data could not be saved");
        syncFromTimer();
        return;
    }
    reloadHistoryAndStats();
    setPersistenceErrorMessage(std::nullopt);
    statusText_.set("Session cancelled");
    syncFromTimer();
}

void FocusAppController::pauseForSleep() {
    auto& youtube = sessionAudio_->youtube();
    // The flag is set before the reconcile, which then already finds the system asleep.
    youtube.systemSleeping = true;
    youtube.reconcilePlayback();
    youtube.saveCheckpoint();
    auto& spotify = sessionAudio_->spotify();
    if (!spotify.suspended) {
        spotify.suspended = true;
        spotify.scheduleReconcile();
    }
    focusSound_->suspended = true;
    focusSound_->stopPreview(true);
    focusSound_->player().stop(true);
    if (focusSound_->onChange) focusSound_->onChange();

    // This drops only the countdown. The pending break itself remains, and the user can start it
    // after waking.
    cancelCountdownShowingReady();
    stopNagAlarm();

    const auto& active = timer_->activeSession;
    // Only a running focus is paused. A break keeps its running status through sleep, and
    // resumeAfterWake ticks it on waking.
    if (active && active->kind == SessionKind::focus && active->status == SessionStatus::running) {
        FocusSession before = *active;
        timer_->pause(now());
        if (saveCurrentSession(std::nullopt)) statusText_.set("Paused for sleep");
        else timer_->restore(before, now());
        syncFromTimer();
    }
}

// wasRunning separates a session held for sleep from one the user had paused before: without it,
// the second would start again on waking.
void FocusAppController::resumeAfterWake(bool wasRunning) {
    focusSound_->suspended = false;
    if (focusSound_->onChange) focusSound_->onChange();

    const auto& active = timer_->activeSession;
    if (active && active->status == SessionStatus::running) {
        // A session whose end passed during sleep completes here, dated at its end.
        timer_->tick(now());
    } else if (wasRunning && active && active->status == SessionStatus::paused) {
        FocusSession before = *active;
        timer_->resume(now());
        if (saveCurrentSession(std::nullopt)) statusText_.set(runningStatus(before));
        else timer_->restore(before, now());
        syncFromTimer();
    }

    // The players are released last, after the session has completed, resumed or been rolled back,
    // so they reconcile with its final state.
    auto& youtube = sessionAudio_->youtube();
    youtube.systemSleeping = false;
    youtube.reconcilePlayback();
    auto& spotify = sessionAudio_->spotify();
    if (spotify.suspended) {
        spotify.suspended = false;
        spotify.scheduleReconcile();
    }
}

} // namespace orvane

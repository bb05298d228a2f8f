// A timer preset run: rounds of focus and break. Breaks start by themselves when a focus round
// ends; every next focus round waits for the user. Each transition is one store save.

#include "session/FocusAppController.h"

#include "model/presets/TimerPresetValidationError.h"
#include "model/session/FocusIntention.h"
#include "model/species/TreeSpecies.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"
#include "session/SessionDurations.h"
#include "world/theme/ForestTheme.h"

#include <exception>

namespace orvane {

namespace {
// Moves a preset run between focus, break and waiting for the next focus. Each step derives the
// following run as a new value, stores it together with the session concerned, and publishes it
// only after the save, so a failed save leaves the visible run in its old phase. Completed
// sessions that carry a run ID arrive through handleTimerCompletion. A finished focus puts its
// break on the timer, which may complete at once and enter the same handler again;
// lastPresetTransitionSucceeded_ then carries the inner result out to the outer call.
bool themeKnowsSpecies(const std::string& speciesID) { return ForestTheme::active().species(speciesID) != nullptr; }
} // namespace

// Lengths, project, species and intention are read from the run and not from the preset, so
// editing the preset does not change a run under way.
FocusSession FocusAppController::makePresetRoundSession(const ActiveTimerPresetRun& run, bool isBreak, Date start) const {
    FocusSession session;
    // The run's phase rules choose the session of each phase; this builds the one they named.
    session.id = run.currentSessionID.value_or(UUID::random());
    session.startedAt = start;
    session.lastStartedAt = start;
    session.status = SessionStatus::running;
    session.actualDurationSeconds = 0;
    if (isBreak) {
        // A preset break has the short break kind whatever its length, which comes from the run.
        // It gets no project, species or intention, since it plants nothing.
        session.kind = SessionKind::shortBreak;
        session.plannedDurationSeconds = durationSecondsForMinutes(run.breakMinutes);
    } else {
        session.kind = SessionKind::focus;
        session.plannedDurationSeconds = durationSecondsForMinutes(run.focusMinutes);
        session.projectId = run.projectID;
        session.rewardTreeSpeciesID = run.treeSpeciesID;
        session.focusIntention = normalizedFocusIntention(run.focusIntention);
    }
    session.runtimeDurationSeconds = session.plannedDurationSeconds;
    session.worldID = worldIDOrDefault(run.worldID);
    session.timerPresetID = run.sourcePresetID;
    session.timerPresetRunID = run.id;
    // Trimmed before it is cut, so outer spaces do not use up the length: a name of four spaces
    // and 30 letters keeps all 30 letters.
    session.timerPresetName = stringPrefix(platform::text::trimmed(run.presetName), 30);
    session.timerPresetRound = run.currentRound;
    session.timerPresetRoundCount = run.roundCount;
    return session;
}

void FocusAppController::startTimerPreset() {
    if (!resolvePendingCompletion()) return;
    if (activeSession_.get() || activeTimerPresetRun_.get()) return;
    auto preset = selectedTimerPreset();
    if (!preset) return;

    // The draft holds the choices made for this one launch; they are resolved against the preset
    // before anything is checked.
    TimerPresetLaunch launch = TimerPresetLaunch::resolve(*preset, timerPresetLaunchDraft_.get());
    std::optional<TimerPresetValidationError> invalid = timerPresetStartError(launch.projectID, launch.worldID,
                                                                              projects_.get(), worldRegistry_);
    // Checked only when project and world have passed, so the first problem found is the one
    // reported.
    if (!invalid && !themeKnowsSpecies(launch.treeSpeciesID)) invalid = TimerPresetValidationError::invalidWorldElement;
    if (invalid) {
        timerPresetErrorMessage_.set(std::string(invalid->description()));
        return;
    }

    // Everything above can refuse the start without a trace; from here on state changes.
    completeOnboarding();
    feedback_->prepare();
    completionEffect_.set(std::nullopt);

    Date start = now();
    // The session takes over the ID the run holds for its current session. Completion handling
    // later compares the two and rejects a session that does not match.
    ActiveTimerPresetRun run = ActiveTimerPresetRun::start(*preset, launch, UUID::random(), start, UUID::random());
    FocusSession session = makePresetRoundSession(run, false, start);

    if (auto failure = storeRoundStart(run, session, "ORVANE could not start the timer preset.")) {
        timerPresetErrorMessage_.set(failure);
        setPersistenceErrorMessage(failure);
        return;
    }
    reloadSessionTasks();
    activeTimerPresetRun_.set(run);
    // A plain break still pending is dropped, because the run brings its own breaks. This and the
    // clearing of the launch draft wait for the save, so a failed start loses neither.
    pendingBreakKind_.set(std::nullopt);
    timerPresetLaunchDraft_.set(std::nullopt);
    savePreferences();
    putRoundOnTimer(run, session);
}

// An empty result means success; otherwise it is the message to show, which makes the callers' if
// the failure branch. Neither the timer nor the published run is touched here.
std::optional<std::string> FocusAppController::storeRoundStart(const ActiveTimerPresetRun& run, const FocusSession& session,
                                                               const char* message) {
    try {
        store_.saveSessionTask(taskSync_->selectedTask(), session);
        store_.replaceActiveTimerPresetRun(run);
        store_.upsertSession(session);
        store_.save();
        return std::nullopt;
    } catch (const std::exception& error) {
        return saveFailure(message, error);
    }
}

// Expects a round that is already stored and a run that is already published. The audio is
// authorised before the session reaches the timer, so the synchronisation that follows finds both
// in place.
void FocusAppController::putRoundOnTimer(const ActiveTimerPresetRun& run, const FocusSession& session) {
    sessionAudio_->authorizedSessionID = session.id;
    timer_->restore(session, now());
    statusText_.set(run.phaseTitle());
    timerPresetErrorMessage_.set(std::nullopt);
    syncFromTimer();
}

void FocusAppController::startNextPresetRound() {
    if (activeSession_.get()) return;
    const auto& current = activeTimerPresetRun_.get();
    if (!current) return;
    // This yields a new value and leaves the published run as it is, so a failed save needs no
    // rollback. The outcome is checked before the run inside the step is read.
    TimerPresetRunStep step = current->nextFocusStarted(UUID::random());
    if (step.outcome != TimerPresetRunStep::Outcome::advanced) return;   // not awaiting its focus
    Date start = now();
    ActiveTimerPresetRun run = *step.run;
    FocusSession session = makePresetRoundSession(run, false, start);
    if (auto failure = storeRoundStart(run, session, "ORVANE could not start the next focus round.")) {
        timerPresetErrorMessage_.set(failure);
        return;
    }
    reloadSessionTasks();
    activeTimerPresetRun_.set(run);
    feedback_->prepare();
    putRoundOnTimer(run, session);
}

void FocusAppController::handlePresetSessionCompletion(const FocusSession& completed) {
    // Starts as false, so that each early return counts as a failure for an outer call that is
    // waiting on the result.
    lastPresetTransitionSucceeded_ = false;
    const auto& current = activeTimerPresetRun_.get();
    // No run, another run's session, or a session the run has moved past: nothing is stored, and
    // the session is not put in the pending slot, so it is not retried from here.
    if (!current || completed.timerPresetRunID != current->id || current->currentSessionID != completed.id) {
        setPersistenceErrorMessage("ORVANE found an inconsistent timer preset session.");
        statusText_.set("Preset recovery needs attention");
        syncFromTimer();
        return;
    }
    pendingCompletionSession_ = completed;
    // A copy, because publishing the next run replaces the value that current refers to, while the
    // old phase and names are still in use.
    const ActiveTimerPresetRun run = *current;

    if (run.phase == TimerPresetRunPhase::focus) {
        WorldObject object = makeWorldObject(completed);
        Date end = completed.endedAt.value_or(now());
        ActiveTimerPresetRun next = *run.focusCompleted(UUID::random()).run;
        // The break starts where the focus ended, not when this handling runs.
        FocusSession pause = makePresetRoundSession(next, true, end);
        // Focus, tree, next run and break go to the store in one call. On failure the function
        // returns before the run, the effect or the timer has changed.
        try {
            store_.saveCompletedPresetSession(completed, object, next, pause);
        } catch (const std::exception& error) {
            failPresetTransition(&error, treeNotPlanted);
            return;
        }
        activeTimerPresetRun_.set(next);
        pendingCompletionSession_.reset();
        refreshAfterCompletion({completed.id, pause.id}, object.id);

        WorldObject planted = plantedObject(completed, object);
        completionEffect_.set(plantingEffect(planted, completed));

        std::string species = TreeSpecies::resolve(planted.treeSpeciesID).name;
        // For round 2 of a run with 4 rounds the text reads "Break 2 of 4 started."
        std::string round = std::to_string(next.currentRound) + " of " + std::to_string(next.roundCount);
        FocusCompletionCopy copy{species + " planted. Break " + round + " started.", "Break started",
                                 next.presetName + ": " + species + " planted. Break " + round + " is running."};
        statusText_.set(copy.inlineStatus);
        // A recovery catches up on something that ended earlier, so it updates the status without
        // alerting the user.
        if (!isRecoveringTimerPreset_) feedback_->deliver(copy, settings_.get().completionSoundEnabled);
        // Has to come before the restore, since a nested call sets the flag anew. Say a focus
        // ended at 12:00, its break lasts 5 minutes and the recovery runs at 12:30: the break
        // starts at 12:00, is over by 12:05, and completes inside the restore. The test after it
        // then reads the result of that break, not of this focus.
        lastPresetTransitionSucceeded_ = true;
        // A break that is already over (a recovery long after the focus ended) completes at once,
        // which runs this handling again for it. When that inner transition fails, its failure
        // stands: clearing the messages here would report it as a success.
        timer_->restore(pause, now());
        if (!lastPresetTransitionSucceeded_) return;
    } else if (run.phase == TimerPresetRunPhase::break_) {
        std::optional<ActiveTimerPresetRun> next = run.breakEnded().run;   // none after the last break
        FocusCompletionCopy copy = next ? FocusCompletionCopy::nextFocusReady(run.presetName, next->currentRound, run.roundCount)
                                        : FocusCompletionCopy::presetComplete(run.presetName, run.roundCount);
        try {
            store_.upsertSession(completed);
            // After the last break next is empty, and the same call that stores an advanced run
            // then ends it, as in endTimerPreset.
            store_.replaceActiveTimerPresetRun(next);
            store_.save();
        } catch (const std::exception& error) {
            failPresetTransition(&error, "ORVANE saves it as soon as it can write there again.");
            return;
        }
        activeTimerPresetRun_.set(next);
        pendingCompletionSession_.reset();
        // A break plants no tree, so reloading the session list is enough.
        sessionHistory_.set(store_.loadSessions());
        statusText_.set(copy.inlineStatus);
        // Passes false where the end of a focus passes the completion sound setting.
        if (!isRecoveringTimerPreset_) feedback_->deliver(copy, false);
        lastPresetTransitionSucceeded_ = true;
    } else {
        // A run waiting for its focus has no session that could complete. Without an error the
        // message has no save details and no retry is scheduled.
        failPresetTransition(nullptr, nullptr);
        return;
    }
    setPersistenceErrorMessage(std::nullopt);
    timerPresetErrorMessage_.set(std::nullopt);
    syncFromTimer();
}

void FocusAppController::failPresetTransition(const std::exception* error, const char* notDone) {
    // An outer handler still inside the timer's restore reads this and returns early, which keeps
    // the message set below from being cleared.
    lastPresetTransitionSucceeded_ = false;
    statusText_.set("Could not save preset transition");
    constexpr const char* message = "ORVANE could not save the timer preset transition.";
    pendingCompletionMessage_ = error ? saveFailure(message, *error, notDone) : message;
    setPersistenceErrorMessage(pendingCompletionMessage_);
    // Only a failed save may go through later; a run that does not fit stays as it is.
    if (error) completionRetry_->schedule();
    syncFromTimer();
}

void FocusAppController::skipPresetBreak() {
    const auto& active = activeSession_.get();
    if (!active || active->kind == SessionKind::focus) return;
    const auto& current = activeTimerPresetRun_.get();
    if (!current || current->phase != TimerPresetRunPhase::break_) return;
    // Session and run are both copied, since cancelling and publishing change what the references
    // point to; the session copy is needed if the save fails.
    FocusSession before = *active;
    const ActiveTimerPresetRun run = *current;
    // Unlike a break that runs out, a skipped one is stored as the cancelled session the timer
    // returns, but the run advances by the same breakEnded step.
    auto skipped = timer_->cancel(now());
    if (!skipped) return;
    std::optional<ActiveTimerPresetRun> next = run.breakEnded().run;   // none after the last break
    try {
        store_.upsertSession(*skipped);
        store_.replaceActiveTimerPresetRun(next);
        store_.save();
    } catch (const std::exception& error) {
        timer_->restore(before, now());
        timerPresetErrorMessage_.set(saveFailure("ORVANE could not skip the break.", error));
        syncFromTimer();
        return;
    }
    activeTimerPresetRun_.set(next);
    sessionHistory_.set(store_.loadSessions());
    // With a round left, the run now waits and startFocus continues it. Without one the run is
    // over, and its completion is announced just as after a break that ran to its end.
    if (next) {
        statusText_.set(next->phaseTitle());
    } else {
        auto copy = FocusCompletionCopy::presetComplete(run.presetName, run.roundCount);
        statusText_.set(copy.inlineStatus);
        feedback_->deliver(copy, false);
    }
    syncFromTimer();
}

void FocusAppController::endTimerPreset() {
    const auto& current = activeTimerPresetRun_.get();
    if (!current) return;
    const UUID runID = current->id;
    // Empty while the run waits for its next focus. Nothing is cancelled or restored then, and
    // only the run itself is removed.
    std::optional<FocusSession> before = timer_->activeSession;
    auto cancelled = timer_->cancel(now());
    // A round whose completion could not be saved belongs to this run; ending the run closes it
    // too, so that its retry does not go on refusing every new start.
    std::optional<FocusSession> orphan;
    if (pendingCompletionSession_ && pendingCompletionSession_->timerPresetRunID == runID) {
        // Changed on a copy, so the pending completion stays intact should the save fail.
        orphan = *pendingCompletionSession_;
        orphan->status = SessionStatus::cancelled;
        orphan->lastStartedAt.reset();
    }
    try {
        if (cancelled) store_.upsertSession(*cancelled);
        if (orphan) store_.upsertSession(*orphan);
        store_.replaceActiveTimerPresetRun(std::nullopt);
        store_.save();
    } catch (const std::exception& error) {
        if (before) timer_->restore(*before, now());
        timerPresetErrorMessage_.set(saveFailure("ORVANE could not end the timer preset.", error));
        syncFromTimer();
        return;
    }
    // Given up only after the save. Until then the completion stays pending and can still be
    // retried as a completed round.
    if (orphan) pendingCompletionSession_.reset();
    activeTimerPresetRun_.set(std::nullopt);
    reloadHistoryAndStats();
    statusText_.set("Preset ended");
    timerPresetErrorMessage_.set(std::nullopt);
    syncFromTimer();
}

} // namespace orvane

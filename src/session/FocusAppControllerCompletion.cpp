// A completed session: a break is saved and cleared; a focus session plants a tree, is saved with
// it, publishes the planting effect, decides the next break and gives its feedback. A completion
// that cannot be saved stays pending: it is tried again on its own once the store may be written,
// at quit, and before the next start, and goes on as it would have once it is saved.

#include "session/FocusAppController.h"

#include "model/species/TreeSpecies.h"
#include "persistence/WorldStore.h"
#include "session/SessionKindTitle.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <exception>

namespace orvane {

void FocusAppController::handleTimerCompletion(const FocusSession& session) {
    // The own focus noise follows the timer synchronisation; the players of the session stop here.
    sessionAudio_->youtube().stop();
    sessionAudio_->spotify().stop();
    if (session.timerPresetRunID) {
        handlePresetSessionCompletion(session);
        return;
    }
    pendingCompletionSession_ = session;
    if (session.kind == SessionKind::focus) handleFocusCompletion(session);
    else handleBreakCompletion(session);
}

void FocusAppController::handleBreakCompletion(const FocusSession& session) {
    try {
        store_.upsertSession(session);
        store_.save();
    } catch (const std::exception& error) {
        failCompletion("ORVANE could not save the completed session.", error, "ORVANE saves it as soon as it can write there again.");
        return;
    }
    pendingCompletionSession_.reset();
    reloadHistoryAndStats();
    pendingBreakKind_.set(std::nullopt);
    bool saved = savePreferences();
    statusText_.set("Break complete");
    if (saved && settings_.get().autoStartFocus) startAutoStartCountdown(FocusAutoStartIntent::focus());
    if (!saved) statusText_.set("Break complete, but app preferences were not saved");
    startNagAlarm();
    syncFromTimer();
}

void FocusAppController::handleFocusCompletion(const FocusSession& session) {
    bool wasOnboarded = hasCompletedOnboarding_.get();
    WorldObject object = makeWorldObject(session);
    try {
        store_.saveCompletedSession(session, object);
    } catch (const std::exception& error) {
        failCompletion("ORVANE could not save the completed session.", error, treeNotPlanted);
        return;
    }
    pendingCompletionSession_.reset();
    refreshAfterCompletion({session.id}, object.id);

    WorldObject planted = plantedObject(session, object);
    completionEffect_.set(plantingEffect(planted, session));

    if (!wasOnboarded) {
        completeOnboarding();
        didCompleteIntroductoryFocus_.set(true);
    }
    SessionKind next = nextBreakKind(stats_.get().completedFocusSessions);
    pendingBreakKind_.set(next);
    savePreferences();

    auto copy = feedback_->focusCompleted(TreeSpecies::resolve(planted.treeSpeciesID).name, sessionKindTitle(next),
                                          settings_.get().completionSoundEnabled);
    statusText_.set(copy.inlineStatus);
    if (settings_.get().autoStartBreak) startAutoStartCountdown(FocusAutoStartIntent::breakSession(next));
    startNagAlarm();
    syncFromTimer();
}

void FocusAppController::failCompletion(const char* message, const std::exception& error, const char* notDone) {
    statusText_.set("Could not save session");
    pendingCompletionMessage_ = saveFailure(message, error, notDone);
    setPersistenceErrorMessage(pendingCompletionMessage_);
    completionRetry_->schedule();
    syncFromTimer();
}

bool FocusAppController::retryPendingCompletion() {
    if (!pendingCompletionSession_) return true;
    // A store that would refuse the write again is not asked: each refused save is recorded, and
    // the record would soon hold nothing else.
    if (!store_.mayWrite()) return false;
    handleTimerCompletion(*pendingCompletionSession_);
    return !pendingCompletionSession_;
}

WorldObject FocusAppController::makeWorldObject(const FocusSession& session) const {
    WorldPlacementSlot slot =
        ForestLayoutCatalog::nextPlacementSlot(worldState_.get().objects, session.id, std::nullopt, session.worldID);

    WorldObject object;
    object.id = UUID::random();
    object.worldID = worldIDOrDefault(session.worldID);
    object.type = ObjectType::tree;
    object.createdAt = session.endedAt.value_or(now());
    object.createdFromSessionId = session.id;
    object.projectId = session.projectId;
    object.placementId = slot.placementId;
    object.positionX = slot.x;
    object.positionY = slot.y;
    object.growthStage = 5;
    object.plannedDurationSeconds = session.plannedDurationSeconds;
    object.treeSpeciesID =
        TreeSpecies::resolve(session.rewardTreeSpeciesID.value_or(settings_.get().selectedTreeSpeciesID)).id;
    return object;
}

WorldObject FocusAppController::plantedObject(const FocusSession& session, const WorldObject& made) const {
    // An earlier attempt may have stored its object already; the store then kept that one.
    for (const auto& candidate : worldState_.get().objects)
        if (candidate.createdFromSessionId == session.id) return candidate;
    return made;
}

WallpaperCompletionEffect FocusAppController::plantingEffect(const WorldObject& object, const FocusSession& session) const {
    WallpaperCompletionEffect effect;
    effect.id = UUID::random();
    effect.objectId = object.id;
    effect.placementId = object.placementId;
    effect.positionX = object.positionX;
    effect.positionY = object.positionY;
    effect.treeSpeciesID = object.treeSpeciesID;
    effect.startedAt = session.endedAt.value_or(now());
    effect.duration = WallpaperCompletionEffect::standardDuration;
    return effect;
}

SessionKind FocusAppController::nextBreakKind(std::int64_t completedFocusSessions) const {
    if (completedFocusSessions <= 0) return SessionKind::shortBreak;
    std::int64_t interval = settings_.get().longBreakInterval;
    if (interval < 1) interval = 1;   // settings are kept within 1…12; never divide by zero
    return completedFocusSessions % interval == 0 ? SessionKind::longBreak : SessionKind::shortBreak;
}

} // namespace orvane

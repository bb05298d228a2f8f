// The active world and how far its forest has grown, a past focus prepared again, and erasing
// all progress while keeping projects and settings.

#include "session/FocusAppController.h"

#include "persistence/WorldStore.h"
#include "platform/foundation/Calendar.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <algorithm>
#include <exception>

namespace orvane {

// Falls back to the first registered world when the stored id matches no definition, and to a
// default WorldDefinition when the registry is empty, so callers get a value in every case. It is
// returned by copy, independent of the registry.
WorldDefinition FocusAppController::activeWorld() const {
    if (auto definition = worldRegistry_.definition(activeWorldID_.get())) return *definition;
    return worldRegistry_.definitions.empty() ? WorldDefinition{} : worldRegistry_.definitions.front();
}

// Progress exists for the one world named here; with any other active world the result is empty
// rather than a count of zero.
std::optional<WorldProgressSummary> FocusAppController::activeWorldProgress() const {
    if (activeWorldID_.get() != "tannewyk") return std::nullopt;
    // The page asks on every publish: counting is enough, the objects are neither copied nor sorted.
    const std::string& world = activeWorldID_.get();
    const auto& objects = worldState_.get().objects;
    auto count = std::count_if(objects.begin(), objects.end(), [&](const WorldObject& o) { return o.worldID == world; });
    return ForestLayoutCatalog::currentProgress(count);
}

// Stricter than the checks in canResetProgress(): a completion still pending also blocks the
// change.
bool FocusAppController::canChangeActiveWorld() const {
    return !activeSession_.get() && !activeTimerPresetRun_.get() && !pendingCompletionSession_;
}

void FocusAppController::setActiveWorld(const std::string& worldID) {
    if (!canChangeActiveWorld()) return;
    const WorldDefinition* definition = worldRegistry_.definition(worldID);
    // An unknown id, or a world that is not available, is ignored without a message, as is the id
    // already active.
    if (!definition || definition->availability != WorldAvailability::available) return;
    if (definition->id == activeWorldID_.get()) return;
    std::string previous = activeWorldID_.get();
    activeWorldID_.set(definition->id);
    // If the preferences cannot be saved, the earlier id is put back, so the active world does not
    // stay on a choice that was not stored.
    if (!savePreferences()) activeWorldID_.set(previous);
}

// True only when there is something to erase. resetProgress() repeats the session check but not
// this one, so it also runs on empty data.
bool FocusAppController::canResetProgress() const {
    if (activeSession_.get() || activeTimerPresetRun_.get()) return false;
    return !worldState_.get().objects.empty() || !sessionHistory_.get().empty();
}

// The refusals come first and the save comes before any published value is set, so any result
// other than applied leaves the selected project, settings and intention draft as they were.
RepeatSetupResult FocusAppController::applyRepeatSetup(const SessionRepeatSetup& setup, bool copiesIntention) {
    if (activeSession_.get() || activeTimerPresetRun_.get()) return RepeatSetupResult::sessionActive;
    if (pendingBreakKind_.get()) return RepeatSetupResult::breakPending;
    if (!setup.projectID) return RepeatSetupResult::projectUnavailable;
    const auto& list = projects_.get();
    auto found = std::find_if(list.begin(), list.end(), [&](const FocusProject& p) { return p.id == *setup.projectID; });
    if (found == list.end()) return RepeatSetupResult::projectUnavailable;

    PomodoroSettings changed = settings_.get();
    // Takes both the project found and the one still selected, so it has to run before
    // selectedProjectID_ is set below.
    applyProjectSpecies(changed, *found, selectedProject());
    // Clamped here, before anything multiplies it into seconds.
    changed.focusMinutes = std::clamp<std::int64_t>(setup.durationMinutes, 1, 180);
    PomodoroSettings sanitized = changed.sanitized();
    // Without copiesIntention the draft becomes empty; the text the user had there is not kept.
    std::string intention = copiesIntention ? setup.focusIntention.value_or("") : "";

    AppPreferences preferences = preferencesRecord();
    preferences.selectedProjectID = *setup.projectID;
    preferences.focusIntentionDraft = intention;
    try {
        store_.saveSettingsAndPreferences(sanitized, preferences);
    } catch (const std::exception& error) {
        setPersistenceErrorMessage(saveFailure("ORVANE could not save the repeated focus setup.", error));
        return RepeatSetupResult::saveFailed;
    }
    selectedProjectID_.set(*setup.projectID);
    settings_.set(sanitized);
    focusIntentionDraft_.set(intention);
    setPersistenceErrorMessage(std::nullopt);
    return RepeatSetupResult::applied;
}

// The countdown and the alarm are stopped before the session check, so they end even when the
// reset itself is then refused.
void FocusAppController::resetProgress() {
    cancelAutoStartCountdown();
    stopNagAlarm();
    if (activeSession_.get() || activeTimerPresetRun_.get()) {
        resetErrorMessage_.set("Finish or cancel the current session before resetting progress.");
        return;
    }
    try {
        // An exception from any of these four calls skips the reloads below and leaves the
        // published history, effect and pending break alone.
        store_.deleteAllSessionTasks();
        store_.deleteAllSessions();
        store_.deleteAllWorldObjects();
        store_.save();
    } catch (const std::exception&) {
        resetErrorMessage_.set("Could not reset progress.");
        statusText_.set("Could not reset progress");
        return;
    }
    reloadSessionTasks();
    reloadStoredHistory();
    completionEffect_.set(std::nullopt);
    // A pending break would make applyRepeatSetup() answer breakPending, although the sessions are
    // gone.
    pendingBreakKind_.set(std::nullopt);
    statusText_.set("Progress reset");
    resetErrorMessage_.set(std::nullopt);
    syncFromTimer();
}

} // namespace orvane

// The writes of WorldStore: complete writes that end with one save, and the building blocks the
// controller combines before saving once itself.

#include "persistence/WorldStore.h"

#include "model/presets/ActiveTimerPresetRun.h"
#include "model/presets/TimerPreset.h"
#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/settings/AppPreferences.h"
#include "model/settings/PomodoroSettings.h"
#include "model/settings/WallpaperSettings.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/TaskIntegrationState.h"
#include "model/world/FocusStats.h"
#include "model/world/WorldObject.h"
#include "model/world/WorldState.h"
#include "persistence/schema/CurrentSchema.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/Clock.h"

#include <map>

namespace orvane {

// Reads everything back from the store, so the record methods below return what their save left
// there. Only the objects and the total are filled in; any other field keeps its default.
WorldState WorldStore::currentWorldState() {
    WorldState world;
    world.objects = loadWorldObjects();
    // The total counts completed focus sessions only, summed in history order: the same sum as
    // over every session, without reading the rest of each row or the other sessions.
    world.totalFocusSeconds =
        FocusStats::rebuild(loadCompletedFocusSummaries(), world.objects, platform::Calendar::current()).totalFocusSeconds;
    return world;
}

// Stages the finished session and its object without saving; the caller does that. The lookup goes
// by session, not by object id, so a repeat with a newly made object is still caught. If session S
// planted A and is completed again with B, S is stored pointing to A and B is never written.
void WorldStore::stageCompletion(const FocusSession& session, const WorldObject& object) {
    // A copy, because both paths below overwrite generatedObjectId, whatever the caller had put
    // there.
    FocusSession stored = session;
    // A session plants once: completing it again keeps the object it planted before.
    auto planted = fetchRows<PersistentWorldObject>("createdFromSessionId", session.id);
    if (!planted.empty()) {
        stored.generatedObjectId = planted.front().id;
        upsertSession(stored);
        return;
    }
    // Set before the upsert, so the session row already carries the link when it is staged.
    stored.generatedObjectId = object.id;
    upsertWorldObject(object);
    upsertSession(stored);
}

// One save covers both rows, so a session is not saved as finished ahead of the object it points
// to.
void WorldStore::saveCompletedSession(const FocusSession& session, const WorldObject& object) {
    staging([&] {
        stageCompletion(session, object);
        save();
    });
}

// The finished session, its object, the following session and the advanced run share one save, so
// the run cannot be stored a step ahead of its sessions. The early return in stageCompletion
// leaves only that method: a session that had already planted still gets its next session and run
// written.
void WorldStore::saveCompletedPresetSession(const FocusSession& session, const WorldObject& object,
                                            const ActiveTimerPresetRun& run, const FocusSession& next) {
    staging([&] {
        stageCompletion(session, object);
        upsertSession(next);
        replaceActiveTimerPresetRun(run);
        save();
    });
}

// The save has to come before the read, or the returned world would lack the object and seconds
// just earned.
WorldState WorldStore::recordCompletedSession(const FocusSession& session, const WorldObject& object) {
    saveCompletedSession(session, object);
    return currentWorldState();
}

WorldState WorldStore::recordCompletedPresetSession(const FocusSession& session, const WorldObject& object,
                                                    const ActiveTimerPresetRun& run, const FocusSession& next) {
    saveCompletedPresetSession(session, object, run, next);
    return currentWorldState();
}

// The settings table holds one row, so a write clears it and inserts the new one. Building the row
// first means that an exception from its constructor leaves the old row alone.
void WorldStore::savePomodoroSettings(const PomodoroSettings& settings) {
    staging([&] {
        PersistentPomodoroSettings row(settings); // sanitised by the row
        removeAllRows<PersistentPomodoroSettings>();
        stageInsert(row);
        save();
    });
}

void WorldStore::saveWallpaperSettings(const WallpaperSettings& settings) {
    staging([&] {
        PersistentWallpaperSettings row(settings);
        removeAllRows<PersistentWallpaperSettings>();
        stageInsert(row);
        save();
    });
    // Only now: settings that did not reach the store must not half-apply through the flags.
    if (setupDefaults_) {
        setupDefaults_->set(halloweenDecorationsKey, settings.halloweenDecorationsEnabled);
        setupDefaults_->set(wallpaperHiddenKey, settings.isWallpaperHidden);
    } else {
        // Without a defaults store the two flags live in members and last only as long as this
        // object.
        inMemoryHalloweenDecorationsEnabled_ = settings.halloweenDecorationsEnabled;
        inMemoryWallpaperHidden_ = settings.isWallpaperHidden;
    }
}

void WorldStore::saveAppPreferences(const AppPreferences& preferences) {
    staging([&] {
        PersistentAppPreferences row(preferences);
        removeAllRows<PersistentAppPreferences>();
        stageInsert(row);
        save();
    });
}

// Not two calls to the single saves, which would save twice and could leave one half stored. Both
// rows are built before the first removal, so neither table is touched if a conversion throws.
void WorldStore::saveSettingsAndPreferences(const PomodoroSettings& settings, const AppPreferences& preferences) {
    staging([&] {
        PersistentPomodoroSettings settingsRow(settings);
        PersistentAppPreferences preferencesRow(preferences);
        removeAllRows<PersistentPomodoroSettings>();
        removeAllRows<PersistentAppPreferences>();
        stageInsert(settingsRow);
        stageInsert(preferencesRow);
        save();
    });
}

// Passing false also writes a row, stamped with the current time, rather than clearing the table.
void WorldStore::completeOnboarding(bool completed) {
    staging([&] {
        PersistentOnboardingState row(completed, clock_.now());
        removeAllRows<PersistentOnboardingState>();
        stageInsert(row);
        save();
    });
}

// The checks run on the normalised preset, and that form is also what gets stored. Both throw
// before staging begins, so a refused preset changes nothing.
void WorldStore::saveTimerPreset(const TimerPreset& preset) {
    TimerPreset normalized = preset.normalized();
    if (normalized.name.empty()) throw TimerPresetValidationError(TimerPresetValidationError::emptyName);
    if (auto error = timerPresetSaveError(normalized, loadTimerPresets())) throw *error;
    staging([&] {
        upsertTimerPreset(normalized);
        save();
    });
}

// The remaining presets keep their sortOrder, so a deletion can leave a gap in the positions.
// Sessions and preferences that name the preset are not touched here.
void WorldStore::deleteTimerPreset(const UUID& id) {
    staging([&] {
        removeRowsWithID<PersistentTimerPreset>(id);
        save();
    });
}

// Expects the ids of all presets in their new order. With A=0, B=1, C=2 stored, passing C, A gives
// C=0 and A=1 while B, not listed, stays at 1 and ties with A. For a repeated id, emplace keeps
// the first position.
void WorldStore::reorderTimerPresets(const std::vector<UUID>& ids) {
    std::map<UUID, std::int64_t> positions;
    for (std::size_t i = 0; i < ids.size(); ++i) positions.emplace(ids[i], static_cast<std::int64_t>(i));
    staging([&] {
        for (auto& row : fetchRows<PersistentTimerPreset>()) {
            auto position = positions.find(row.id);
            // Unknown presets and those already in place are skipped, so only rows that move are
            // updated.
            if (position == positions.end() || row.sortOrder == position->second) continue;
            row.sortOrder = position->second;
            stageUpdate(row);
        }
        save();
    });
}

// An unknown id ends the block before the save, without an error. Archiving a project again
// overwrites the earlier date.
void WorldStore::archiveProject(const UUID& id, Date archivedAt) {
    staging([&] {
        auto rows = fetchRows<PersistentFocusProject>("id", id);
        if (rows.empty()) return;
        rows.front().archivedAt = archivedAt;
        stageUpdate(rows.front());
        save();
    });
}

void WorldStore::saveTaskIntegrationState(const TaskIntegrationState& state) {
    staging([&] {
        PersistentTaskIntegration row(state, clock_.now()); // an encoding failure comes before any change
        deleteTaskIntegrationRows();
        stageInsert(row);
        save();
    });
}

// The upserts replace the whole row: nothing of the old one is merged in, so the caller must pass
// a complete value. They do not save.
void WorldStore::upsertSession(const FocusSession& session) {
    staging([&] {
        PersistentFocusSession row(session);
        removeRowsWithID<PersistentFocusSession>(session.id);
        stageInsert(row);
    });
}

void WorldStore::upsertProject(const FocusProject& project) {
    staging([&] {
        PersistentFocusProject row(project);
        removeRowsWithID<PersistentFocusProject>(project.id);
        stageInsert(row);
    });
}

// The name check and the comparison with the other presets are in saveTimerPreset and are not
// repeated here.
void WorldStore::upsertTimerPreset(const TimerPreset& preset) {
    staging([&] {
        PersistentTimerPreset row(preset);
        removeRowsWithID<PersistentTimerPreset>(preset.id);
        stageInsert(row);
    });
}

// Matches on the object's own id; the rule of one object per session is kept by stageCompletion.
void WorldStore::upsertWorldObject(const WorldObject& object) {
    staging([&] {
        PersistentWorldObject row(object);
        removeRowsWithID<PersistentWorldObject>(object.id);
        stageInsert(row);
    });
}

// An empty run just clears the table. The new row is built before the removal because encoding the
// run can throw.
void WorldStore::replaceActiveTimerPresetRun(const std::optional<ActiveTimerPresetRun>& run) {
    staging([&] {
        std::optional<PersistentActiveTimerPresetRun> row;
        if (run) row.emplace(*run);
        removeAllRows<PersistentActiveTimerPresetRun>();
        if (row) stageInsert(*row);
    });
}

// The first task recorded for a session stays: unlike the upserts, a second call leaves the
// existing row as it is. Breaks and sessions without a task get no row.
void WorldStore::saveSessionTask(const std::optional<ExternalTaskReference>& task, const FocusSession& session) {
    if (session.kind != SessionKind::focus || !task) return;
    staging([&] {
        if (!fetchRows<PersistentSessionTask>("sessionID", session.id).empty()) return;
        stageInsert(PersistentSessionTask(session, *task));
    });
}

// This and the deletions below only stage. Each clears a single table, so the caller picks which
// ones go together and then saves.
void WorldStore::deleteAllSessions() {
    staging([&] { removeAllRows<PersistentFocusSession>(); });
}

void WorldStore::deleteAllWorldObjects() {
    staging([&] { removeAllRows<PersistentWorldObject>(); });
}

void WorldStore::deleteAllSessionTasks() {
    staging([&] { removeAllRows<PersistentSessionTask>(); });
}

void WorldStore::deleteTaskIntegrationRows() {
    staging([&] { removeAllRows<PersistentTaskIntegration>(); });
}

// This flag is kept outside the store, so it needs neither staging nor a save.
void WorldStore::markDisplaySetupCompleted() {
    if (setupDefaults_) setupDefaults_->set(displaySetupKey_, true);
    else inMemoryDisplaySetupCompleted_ = true;
}

} // namespace orvane

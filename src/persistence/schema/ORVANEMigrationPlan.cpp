/*
 * Describes the store's schema as data; no SQL is run here. The model lists name the entities of
 * each version, while the statements shape the tables, so a new column or table needs a change on
 * both sides. A column reaches the current store either from the version 1 tables or from a later
 * stage. Each list is a function-local static, built at the first call and then shared by
 * reference; schemas() gathers the four model lists, and the version 4 list starts from that of
 * version 3.
 */
#include "persistence/schema/ORVANEMigrationPlan.h"

#include "persistence/schema/SchemaVersions.h"
#include "persistence/schema/v1/PersistentActiveTimerPresetRun.h"
#include "persistence/schema/v1/PersistentAppPreferences.h"
#include "persistence/schema/v1/PersistentFocusProject.h"
#include "persistence/schema/v1/PersistentFocusSession.h"
#include "persistence/schema/v1/PersistentOnboardingState.h"
#include "persistence/schema/v1/PersistentPomodoroSettings.h"
#include "persistence/schema/v1/PersistentTimerPreset.h"
#include "persistence/schema/v1/PersistentWallpaperSettings.h"
#include "persistence/schema/v1/PersistentWorldObject.h"
#include "persistence/schema/v2/PersistentFocusProject.h"
#include "persistence/schema/v3/PersistentWallpaperSettings.h"
#include "persistence/schema/v4/PersistentSessionTask.h"
#include "persistence/schema/v4/PersistentTaskIntegration.h"

#include <string>
#include <utility>

namespace orvane {

namespace ORVANESchemaV1 {
// The same nine entities, in the same order, as the tables that version1Statements() creates.
// Unqualified names resolve to this namespace, so the project and wallpaper classes are the
// version 1 ones, although later classes of the same name are included above.
const std::vector<const EntityDescription*>& models() {
    // The list keeps bare pointers, so each entity() must return a description that lives as long
    // as the program, such as a function-local static.
    static const std::vector<const EntityDescription*> list{
        &PersistentFocusSession::entity(),      &PersistentFocusProject::entity(),
        &PersistentWorldObject::entity(),       &PersistentPomodoroSettings::entity(),
        &PersistentWallpaperSettings::entity(), &PersistentOnboardingState::entity(),
        &PersistentAppPreferences::entity(),    &PersistentTimerPreset::entity(),
        &PersistentActiveTimerPresetRun::entity(),
    };
    return list;
}
} // namespace ORVANESchemaV1

namespace ORVANESchemaV2 {
// Only the project is unqualified and so comes from version 2; the other eight entities are those
// of version 1. The project now stands first, so a position in one version's list says nothing
// about another's.
const std::vector<const EntityDescription*>& models() {
    static const std::vector<const EntityDescription*> list{
        &PersistentFocusProject::entity(),
        &ORVANESchemaV1::PersistentFocusSession::entity(),
        &ORVANESchemaV1::PersistentWorldObject::entity(),
        &ORVANESchemaV1::PersistentPomodoroSettings::entity(),
        &ORVANESchemaV1::PersistentWallpaperSettings::entity(),
        &ORVANESchemaV1::PersistentOnboardingState::entity(),
        &ORVANESchemaV1::PersistentAppPreferences::entity(),
        &ORVANESchemaV1::PersistentTimerPreset::entity(),
        &ORVANESchemaV1::PersistentActiveTimerPresetRun::entity(),
    };
    return list;
}
} // namespace ORVANESchemaV2

namespace ORVANESchemaV3 {
// The project has to be named from version 2 here: the version 1 class would compile just as well,
// but it describes the table before its icon and description were added. Only the wallpaper
// settings are this version's own.
const std::vector<const EntityDescription*>& models() {
    static const std::vector<const EntityDescription*> list{
        &ORVANESchemaV2::PersistentFocusProject::entity(),
        &ORVANESchemaV1::PersistentFocusSession::entity(),
        &ORVANESchemaV1::PersistentWorldObject::entity(),
        &ORVANESchemaV1::PersistentPomodoroSettings::entity(),
        &PersistentWallpaperSettings::entity(),
        &ORVANESchemaV1::PersistentOnboardingState::entity(),
        &ORVANESchemaV1::PersistentAppPreferences::entity(),
        &ORVANESchemaV1::PersistentTimerPreset::entity(),
        &ORVANESchemaV1::PersistentActiveTimerPresetRun::entity(),
    };
    return list;
}
} // namespace ORVANESchemaV3

namespace ORVANESchemaV4 {
const std::vector<const EntityDescription*>& models() {
    // Version 4 redefines nothing, so it extends the previous list: nine entities plus two make
    // eleven. Plain auto makes a copy, which is needed because models() returns a const reference.
    // Calling the function also builds the version 3 list first, whatever the order in which
    // static data is set up.
    static const std::vector<const EntityDescription*> list = [] {
        auto all = ORVANESchemaV3::models();
        all.push_back(&PersistentTaskIntegration::entity());
        all.push_back(&PersistentSessionTask::entity());
        return all;
    }();
    return list;
}
} // namespace ORVANESchemaV4

// Oldest first. current() takes the last entry, so a new version belongs at the end; anywhere
// else, stores would be opened for the wrong version. Each entry holds its own copy of the model
// list.
const std::vector<VersionedSchema>& ORVANEMigrationPlan::schemas() {
    static const std::vector<VersionedSchema> list{
        {ORVANESchemaV1::versionIdentifier, ORVANESchemaV1::models()},
        {ORVANESchemaV2::versionIdentifier, ORVANESchemaV2::models()},
        {ORVANESchemaV3::versionIdentifier, ORVANESchemaV3::models()},
        {ORVANESchemaV4::versionIdentifier, ORVANESchemaV4::models()},
    };
    return list;
}

// The store file's format. Columns carry no constraints, so a damaged value never makes a row
// unreadable or a write fail; the entities say how a missing value reads. The indexes are
// `lookupIndexes`, made once every stage has run.
const std::vector<const char*>& ORVANEMigrationPlan::version1Statements() {
    // These tables are the starting point of new stores too, so later columns must not be added
    // here. With "iconName" already in the project table, the first stage's ALTER TABLE would fail
    // on a duplicate column.
    static const std::vector<const char*> statements{
        R"SQL(CREATE TABLE "PersistentFocusSession" (
            "id" TEXT, "projectId" TEXT, "worldID" TEXT, "startedAt" REAL, "endedAt" REAL,
            "kindRawValue" TEXT, "plannedDurationSeconds" REAL, "runtimeDurationSeconds" REAL,
            "rewardTreeSpeciesID" TEXT, "focusIntention" TEXT, "timerPresetID" TEXT, "timerPresetRunID" TEXT,
            "timerPresetName" TEXT, "timerPresetRound" INTEGER, "timerPresetRoundCount" INTEGER,
            "actualDurationSeconds" REAL, "lastStartedAt" REAL, "statusRawValue" TEXT, "generatedObjectId" TEXT))SQL",
        R"SQL(CREATE TABLE "PersistentFocusProject" (
            "id" TEXT, "name" TEXT, "colorHex" TEXT, "assignedZoneId" TEXT, "preferredObjectFamily" TEXT,
            "folderBookmarkData" BLOB, "folderLastKnownPath" TEXT, "nameModeRawValue" TEXT DEFAULT 'custom',
            "preferredFocusMinutes" INTEGER, "createdAt" REAL, "archivedAt" REAL))SQL",
        R"SQL(CREATE TABLE "PersistentWorldObject" (
            "id" TEXT, "worldID" TEXT, "typeRawValue" TEXT, "createdAt" REAL, "createdFromSessionId" TEXT,
            "projectId" TEXT, "placementId" TEXT, "positionX" REAL, "positionY" REAL, "growthStage" INTEGER,
            "plannedDurationSeconds" REAL, "treeSpeciesID" TEXT))SQL",
        R"SQL(CREATE TABLE "PersistentPomodoroSettings" (
            "focusMinutes" INTEGER, "shortBreakMinutes" INTEGER, "longBreakMinutes" INTEGER,
            "longBreakInterval" INTEGER, "selectedTreeSpeciesID" TEXT, "autoStartBreak" INTEGER,
            "autoStartFocus" INTEGER, "chimeIntervalMinutes" INTEGER, "nagAlarmEnabled" INTEGER,
            "completionSoundEnabled" INTEGER, "nagAlarmRepeatCount" INTEGER, "nagAlarmIntervalSeconds" INTEGER))SQL",
        R"SQL(CREATE TABLE "PersistentWallpaperSettings" (
            "reduceMotion" INTEGER, "completionEffectsEnabled" INTEGER, "performanceModeRawValue" TEXT,
            "displayModeRawValue" TEXT, "performanceTestWorldEnabled" INTEGER, "canvasLayoutsData" BLOB))SQL",
        R"SQL(CREATE TABLE "PersistentOnboardingState" ("hasCompletedOnboarding" INTEGER, "updatedAt" REAL))SQL",
        R"SQL(CREATE TABLE "PersistentAppPreferences" (
            "selectedProjectID" TEXT, "pendingBreakKindRawValue" TEXT, "focusIntentionDraft" TEXT,
            "focusReminderSettingsData" BLOB, "activeWorldID" TEXT, "selectedTimerPresetID" TEXT,
            "timerPresetLaunchDraftData" BLOB, "timerPresetSeedVersion" INTEGER DEFAULT 0,
            "forestProgressVersion" INTEGER DEFAULT 0, "developmentOneMinuteSessionsEnabled" INTEGER DEFAULT 0))SQL",
        R"SQL(CREATE TABLE "PersistentTimerPreset" (
            "id" TEXT, "name" TEXT, "focusMinutes" INTEGER, "breakMinutes" INTEGER, "roundCount" INTEGER,
            "projectID" TEXT, "worldID" TEXT, "treeSpeciesID" TEXT, "focusIntention" TEXT, "sortOrder" INTEGER,
            "createdAt" REAL, "updatedAt" REAL))SQL",
        R"SQL(CREATE TABLE "PersistentActiveTimerPresetRun" ("id" TEXT, "runData" BLOB, "startedAt" REAL))SQL",
    };
    return statements;
}

// The stages form a chain: each starts at the version where the one before it ended. A store at
// 2.0.0 needs the last two, which add focusSoundData and then the two task tables. A further
// change belongs in a new stage at the end, since an edit to an existing one would miss stores
// that have already passed it.
const std::vector<MigrationStage>& ORVANEMigrationPlan::stages() {
    static const std::vector<MigrationStage> list{
        {ORVANESchemaV1::versionIdentifier,
         ORVANESchemaV2::versionIdentifier,
         {
             R"SQL(ALTER TABLE "PersistentFocusProject" ADD COLUMN "iconName" TEXT)SQL",
             R"SQL(ALTER TABLE "PersistentFocusProject" ADD COLUMN "projectDescription" TEXT)SQL",
         }},
        {ORVANESchemaV2::versionIdentifier,
         ORVANESchemaV3::versionIdentifier,
         {
             R"SQL(ALTER TABLE "PersistentWallpaperSettings" ADD COLUMN "focusSoundData" BLOB)SQL",
         }},
        {ORVANESchemaV3::versionIdentifier,
         ORVANESchemaV4::versionIdentifier,
         {
             R"SQL(CREATE TABLE "PersistentTaskIntegration" (
                 "id" TEXT DEFAULT 'tasks', "payload" BLOB, "createdAt" REAL, "retentionExpiresAt" REAL))SQL",
             R"SQL(CREATE TABLE "PersistentSessionTask" (
                 "sessionID" TEXT, "payload" BLOB, "createdAt" REAL, "retentionExpiresAt" REAL))SQL",
         }},
    };
    return list;
}

// Ids that writes and lookups match on, indexed by their upper-case text: an id matches in any
// letter case, as it reads, and the index still finds it. No uniqueness: the store keeps ids
// unique itself. The session status is indexed as it is stored, since it is matched exactly:
// every launch looks for the few open sessions among years of closed ones.
const std::vector<LookupIndex>& ORVANEMigrationPlan::lookupIndexes() {
    static const std::vector<LookupIndex> list = [] {
        // World objects appear twice: "id" serves the upserts, "createdFromSessionId" the check in
        // stageCompletion for an object already planted. The session task's "sessionID" is what
        // saveSessionTask looks up before it inserts.
        const std::pair<const char*, const char*> ids[] = {
            {"PersistentFocusSession", "id"},  {"PersistentFocusProject", "id"},
            {"PersistentWorldObject", "id"},   {"PersistentWorldObject", "createdFromSessionId"},
            {"PersistentTimerPreset", "id"},   {"PersistentSessionTask", "sessionID"},
        };
        std::vector<LookupIndex> indexes;
        // The key is passed apart from the column because it may be an expression. The name comes
        // from table and column alone, so the two world object indexes do not clash, and a changed
        // key keeps its name.
        auto add = [&](const char* table, const char* column, const std::string& key) {
            std::string name = std::string(table) + "_" + column;
            // For the preset id this gives CREATE INDEX "PersistentTimerPreset_id" ON
            // "PersistentTimerPreset" (upper("id")).
            indexes.push_back({name, "CREATE INDEX \"" + name + "\" ON \"" + table + "\" (" + key + ")"});
        };
        // An index on an expression helps only queries that use the same expression, so lookups by
        // id have to compare upper("id") as well. If one side changes, results may still be right
        // but the index goes unused.
        for (const auto& [table, column] : ids) add(table, column, "upper(\"" + std::string(column) + "\")");
        // The bare column as key, unlike the six above; this makes seven indexes in all.
        add("PersistentFocusSession", "statusRawValue", "\"statusRawValue\"");
        return indexes;
    }();
    return list;
}

} // namespace orvane

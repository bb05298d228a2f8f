/*
 * Builds databases in three successive schema versions: the first function creates the tables and
 * the other two add columns to them. Call them in order on one connection, since the later steps
 * alter tables the first one makes. Every step ends by setting SQLite's user_version, and none of
 * them inserts rows.
 */
#pragma once

// Stores as earlier versions of the program wrote them, frozen here: if the program's own
// statements for version 1 ever drift, these still describe the files users have.

#include <SQLiteCpp/Database.h>

namespace orvane::testing {

// Needs a database without these tables, since a plain CREATE TABLE fails on an existing name. The
// id columns have ordinary indexes, neither unique nor NOT NULL, so a test can insert duplicate or
// missing ids.
inline void writeVersion1Schema(SQLite::Database& db) {
    // An insert that omits a column stores NULL there, except for nameModeRawValue, which becomes
    // 'custom', and the three columns with DEFAULT 0. The version is set last, so a statement that
    // fails earlier leaves the old number in place.
    db.exec(R"SQL(
        CREATE TABLE PersistentFocusSession (id TEXT, projectId TEXT, worldID TEXT, startedAt REAL, endedAt REAL,
            kindRawValue TEXT, plannedDurationSeconds REAL, runtimeDurationSeconds REAL, rewardTreeSpeciesID TEXT,
            focusIntention TEXT, timerPresetID TEXT, timerPresetRunID TEXT, timerPresetName TEXT,
            timerPresetRound INTEGER, timerPresetRoundCount INTEGER, actualDurationSeconds REAL, lastStartedAt REAL,
            statusRawValue TEXT, generatedObjectId TEXT);
        CREATE INDEX PersistentFocusSession_id ON PersistentFocusSession (id);
        CREATE TABLE PersistentFocusProject (id TEXT, name TEXT, colorHex TEXT, assignedZoneId TEXT,
            preferredObjectFamily TEXT, folderBookmarkData BLOB, folderLastKnownPath TEXT,
            nameModeRawValue TEXT DEFAULT 'custom', preferredFocusMinutes INTEGER, createdAt REAL, archivedAt REAL);
        CREATE INDEX PersistentFocusProject_id ON PersistentFocusProject (id);
        CREATE TABLE PersistentWorldObject (id TEXT, worldID TEXT, typeRawValue TEXT, createdAt REAL,
            createdFromSessionId TEXT, projectId TEXT, placementId TEXT, positionX REAL, positionY REAL,
            growthStage INTEGER, plannedDurationSeconds REAL, treeSpeciesID TEXT);
        CREATE INDEX PersistentWorldObject_id ON PersistentWorldObject (id);
        CREATE INDEX PersistentWorldObject_createdFromSessionId ON PersistentWorldObject (createdFromSessionId);
        CREATE TABLE PersistentPomodoroSettings (focusMinutes INTEGER, shortBreakMinutes INTEGER,
            longBreakMinutes INTEGER, longBreakInterval INTEGER, selectedTreeSpeciesID TEXT, autoStartBreak INTEGER,
            autoStartFocus INTEGER, chimeIntervalMinutes INTEGER, nagAlarmEnabled INTEGER,
            completionSoundEnabled INTEGER, nagAlarmRepeatCount INTEGER, nagAlarmIntervalSeconds INTEGER);
        CREATE TABLE PersistentWallpaperSettings (reduceMotion INTEGER, completionEffectsEnabled INTEGER,
            performanceModeRawValue TEXT, displayModeRawValue TEXT, performanceTestWorldEnabled INTEGER,
            canvasLayoutsData BLOB);
        CREATE TABLE PersistentOnboardingState (hasCompletedOnboarding INTEGER, updatedAt REAL);
        CREATE TABLE PersistentAppPreferences (selectedProjectID TEXT, pendingBreakKindRawValue TEXT,
            focusIntentionDraft TEXT, focusReminderSettingsData BLOB, activeWorldID TEXT, selectedTimerPresetID TEXT,
            timerPresetLaunchDraftData BLOB, timerPresetSeedVersion INTEGER DEFAULT 0,
            forestProgressVersion INTEGER DEFAULT 0, developmentOneMinuteSessionsEnabled INTEGER DEFAULT 0);
        CREATE TABLE PersistentTimerPreset (id TEXT, name TEXT, focusMinutes INTEGER, breakMinutes INTEGER,
            roundCount INTEGER, projectID TEXT, worldID TEXT, treeSpeciesID TEXT, focusIntention TEXT,
            sortOrder INTEGER, createdAt REAL, updatedAt REAL);
        CREATE INDEX PersistentTimerPreset_id ON PersistentTimerPreset (id);
        CREATE TABLE PersistentActiveTimerPresetRun (id TEXT, runData BLOB, startedAt REAL);
        PRAGMA user_version = 1;
    )SQL");
}

// Rows inserted before this call get NULL in both new columns. A second call on the same database
// fails, because the columns already exist.
inline void upgradeFixtureToVersion2(SQLite::Database& db) {
    db.exec(R"SQL(
        ALTER TABLE PersistentFocusProject ADD COLUMN iconName TEXT;
        ALTER TABLE PersistentFocusProject ADD COLUMN projectDescription TEXT;
        PRAGMA user_version = 2;
    )SQL");
}

// Touches only the wallpaper table, so it would also succeed straight after version 1. The file
// would then claim version 3 without the project columns of version 2, so run that step first.
inline void upgradeFixtureToVersion3(SQLite::Database& db) {
    db.exec(R"SQL(
        ALTER TABLE PersistentWallpaperSettings ADD COLUMN focusSoundData BLOB;
        PRAGMA user_version = 3;
    )SQL");
}

} // namespace orvane::testing

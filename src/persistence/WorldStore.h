#pragma once

// The one object through which the program reads and writes its persistent state. Opening makes
// or upgrades the store file and runs the data upgrades of every launch; every read passes the
// read guard and every save the write guard. Main thread only.

#include "persistence/store/ModelContainer.h"
#include "persistence/store/ModelContext.h"
#include "persistence/store/StoreError.h"
#include "world/layout/WorldPlacementSlot.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {
class Clock;
class UserDefaults;
} // namespace orvane::platform

namespace orvane {

class AppDiagnostics;
struct ActiveTimerPresetRun;
struct AppPreferences;
struct ExternalTaskReference;
struct FocusProject;
struct FocusSession;
struct PomodoroSettings;
struct TaskIntegrationState;
struct TimerPreset;
struct WallpaperSettings;
struct WorldObject;
struct WorldState;

// What the store works with besides its file. Null members take the process-wide services.
struct WorldStoreEnvironment {
    AppDiagnostics* diagnostics = nullptr;
    const platform::Clock* clock = nullptr;
    // The guards' checks from the start, so that tests can make opening's own reads and saves fail.
    std::function<void()> readValidator;
    std::function<void()> writeValidator;
    // Where the display-setup, Halloween and hidden flags live, in place of the standard user
    // defaults (no folder given) or the store's own memory (a folder given). For tests.
    platform::UserDefaults* setupDefaults = nullptr;
    // How long a write waits for another program's write to the file to end, in seconds, before
    // it fails.
    double busyTimeout = 2;
};

class WorldStore {
public:
    static constexpr const char* storeFileName = "Kestrune.store";
    static constexpr const char* storeFolderName = "Kestrune";
    static constexpr const char* legacyUsageStatisticsFileName = "usage-statistics-v1.json";
    static constexpr const char* legacyUsageStatisticsRevokedKey = "orvane.usageStatistics.revoked.v1";
    // The two wallpaper flags kept in user defaults rather than in the store.
    static constexpr const char* halloweenDecorationsKey = "orvane.halloweenDecorationsEnabled.v1";
    static constexpr const char* wallpaperHiddenKey = "orvane.wallpaperHidden.v1";
    static constexpr const char* readFailureMessage =
        "ORVANE could not read local data. Changes are paused to protect your progress. Quit and reopen the app; "
        "if this continues, preserve a backup before repairing the store.";

    // Opens the store in the folder "Kestrune" inside `directory`, or in the program's data folder
    // when none is given; the flags kept outside the store live in the standard user defaults only
    // in the second case, else in memory. Throws the error of the first step that fails: the
    // folder, the store file (StoreError), or seeding the default projects. A failed placement or
    // preferences upgrade does not fail opening; it sets `forestPlacementMigrationFailed`.
    explicit WorldStore(std::optional<std::filesystem::path> directory = std::nullopt, WorldStoreEnvironment environment = {});
    ~WorldStore();
    WorldStore(const WorldStore&) = delete;
    WorldStore& operator=(const WorldStore&) = delete;

    // The store file in `directory` (created with any missing folders), or a store in memory.
    static std::unique_ptr<ModelContainer> makeContainer(const std::filesystem::path& directory, bool inMemory);

    // The write guard: commits every staged change, or rolls them all back, records
    // `storeWriteFailed` and throws — WorldStoreReadError::writesBlocked after any failed read,
    // else the check's or the storage engine's error. A commit that finds the file damaged is also
    // a failed read.
    void save();
    // The read guard's reaction: records `storeReadFailed`, drops staged changes, sets the read
    // failure message (for good) and tells `onReadFailure`.
    void handleReadFailure();

    // The read guard and a fetch of every row of one entity, lowest row first. A failure of the
    // check or the fetch goes through `handleReadFailure` and is rethrown.
    template <ReadableEntity E> std::vector<E> fetchRows() {
        return guardedRead([&] { return mainContext().template fetch<E>(); });
    }
    // The same guard, with the rows handed to `visit` one at a time (see ModelContext::forEach).
    template <ReadableEntity E, class Visit> void forEachRow(Visit&& visit) {
        guardedRead([&] { mainContext().template forEach<E>(visit); });
    }
    // The same guard around a fetch of the rows whose attribute equals `value`, lowest row first.
    template <ReadableEntity E> std::vector<E> fetchRows(std::string_view attribute, const ModelContext::AttributeValue& value) {
        return guardedRead([&] { return mainContext().template fetch<E>(attribute, value); });
    }
    // The same guard around handing those rows to `visit` one at a time.
    template <ReadableEntity E, class Visit>
    void forEachRow(std::string_view attribute, const ModelContext::AttributeValue& value, Visit&& visit) {
        guardedRead([&] { mainContext().template forEach<E>(attribute, value, visit); });
    }
    // The context in which writes are staged until `save`.
    ModelContext& mainContext() { return modelContainer_->mainContext(); }

    // ---- Loads. Each fetches afresh. A failed read goes through `handleReadFailure` and gives
    // the load's fallback (empty, none or the default record); only `loadActiveSession` throws.

    // Newest first: by end (start when unfinished) descending, then id ascending.
    std::vector<FocusSession> loadSessions();
    // Oldest first: by creation ascending, then id ascending.
    std::vector<WorldObject> loadWorldObjects();
    // The stored timer settings within their limits, or the defaults.
    PomodoroSettings loadPomodoroSettings();
    // The stored settings, or the defaults, with the Halloween and hidden flags from where they
    // are kept (also after a failed read).
    WallpaperSettings loadWallpaperSettings();
    // The four default projects first in their own order, then by creation, then by name
    // (case-insensitive), then by id.
    std::vector<FocusProject> loadProjects(bool includeArchived);
    AppPreferences loadAppPreferences();
    bool loadOnboardingState();
    // Normalised (names trimmed and cut, lengths clamped, blank world the default one), in listing
    // order: sort order, creation, name, id. Nothing is written back.
    std::vector<TimerPreset> loadTimerPresets();
    // The latest started run. A stored run that cannot be read counts as a failed read.
    std::optional<ActiveTimerPresetRun> loadActiveTimerPresetRun();
    // The open (running or paused) session to restore: with `matchPreferredOnly`, only the one
    // with `preferredSessionID`; otherwise the latest started. Every other open session is
    // cancelled at `now` and the store saves once. Throws a failed read, upsert or save; the
    // chosen session is then not returned.
    std::optional<FocusSession> loadActiveSession(const std::optional<UUID>& preferredSessionID, bool matchPreferredOnly,
                                                  Date now);
    // The stored task state; once its retention has passed, without the cached task data, which
    // is saved so (a failure of that save is ignored). The default state when none can be read.
    TaskIntegrationState loadTaskIntegrationState();
    // The task each focus session was about; unreadable links are skipped.
    std::map<UUID, ExternalTaskReference> loadSessionTasks();
    // Kept outside the store file; no read check.
    bool isDisplaySetupCompleted() const;

    // Bring lists that `loadSessions` / `loadWorldObjects` gave up to date after writes that
    // changed only the rows with the given ids: those entries are replaced by the rows stored now,
    // in the load's order, so the list equals a fresh load while only those rows are read. A
    // failed read leaves the load's fallback, an empty list. Each returns whether the list changed.
    bool refreshSessions(std::vector<FocusSession>& sessions, const std::vector<UUID>& ids);
    bool refreshWorldObjects(std::vector<WorldObject>& objects, const std::vector<UUID>& ids);

    // ---- Complete writes: each stages its rows and ends with one `save`, so that everything it
    // changes reaches the file together or not at all. Any error is thrown with nothing left
    // staged.

    // Stores the completed session with the object it planted, or, when an object was planted for
    // this session before, with that one (no second object). Returns the world as now stored.
    WorldState recordCompletedSession(const FocusSession& session, const WorldObject& object);
    // The same for a preset round, together with the session that follows and the run as it
    // continues: all four in one save.
    WorldState recordCompletedPresetSession(const FocusSession& session, const WorldObject& object,
                                            const ActiveTimerPresetRun& run, const FocusSession& next);
    // The same two writes without reading the world back, for a caller that keeps its lists and
    // brings them up to date with `refreshSessions` and `refreshWorldObjects`.
    void saveCompletedSession(const FocusSession& session, const WorldObject& object);
    void saveCompletedPresetSession(const FocusSession& session, const WorldObject& object,
                                    const ActiveTimerPresetRun& run, const FocusSession& next);
    void savePomodoroSettings(const PomodoroSettings& settings);
    // The Halloween and hidden flags change where they are kept only once the save succeeded.
    void saveWallpaperSettings(const WallpaperSettings& settings);
    void saveAppPreferences(const AppPreferences& preferences);
    // Both in one save.
    void saveSettingsAndPreferences(const PomodoroSettings& settings, const AppPreferences& preferences);
    void completeOnboarding(bool completed);
    // Saves the normalised preset. Throws TimerPresetValidationError (emptyName, duplicateName:
    // another preset's name equal ignoring case and diacritics) before anything is written.
    void saveTimerPreset(const TimerPreset& preset);
    // Saves also when no preset has the id.
    void deleteTimerPreset(const UUID& id);
    // Each listed preset's sort order becomes its position in `ids` (the first position when an id
    // is listed twice); presets not listed keep theirs.
    void reorderTimerPresets(const std::vector<UUID>& ids);
    // Saves nothing, and is no error, when no project has the id.
    void archiveProject(const UUID& id, Date archivedAt);
    void saveTaskIntegrationState(const TaskIntegrationState& state);

    // ---- Building blocks: they stage changes without saving; the caller combines several and
    // saves once. A failure drops everything staged, the caller's earlier blocks included, so
    // that no half of a user action reaches the file with a later save. Staging is writing: when
    // the file cannot be written (another program holds it, it is read-only, the disk is full)
    // the failure is recorded as `storeWriteFailed` and later saves stay possible; only a file
    // found damaged while staging counts as a failed read.

    // Replace every row with the record's id by one built from the record.
    void upsertSession(const FocusSession& session);
    void upsertProject(const FocusProject& project);
    void upsertTimerPreset(const TimerPreset& preset);
    void upsertWorldObject(const WorldObject& object);
    // The active run becomes `run`, or there is none.
    void replaceActiveTimerPresetRun(const std::optional<ActiveTimerPresetRun>& run);
    // Links the task to a focus session once: a session keeps the first task linked to it. Does
    // nothing, without touching the store, for a break or no task.
    void saveSessionTask(const std::optional<ExternalTaskReference>& task, const FocusSession& session);
    void deleteAllSessions();
    void deleteAllWorldObjects();
    void deleteAllSessionTasks();
    void deleteTaskIntegrationRows();

    // Outside the store file, at once and for good.
    void markDisplaySetupCompleted();

    // The slot the placement scheme before the current one gave tree number `elementIndex` (from
    // 0, negative counting as 0): every 500 trees, 200 on the first layout, then 100 on each of
    // the next three.
    static WorldPlacementSlot legacyPlacementSlot(std::int64_t elementIndex);

    const std::filesystem::path& directoryURL() const { return directoryURL_; }
    bool forestPlacementMigrationFailed() const { return forestPlacementMigrationFailed_; }
    const std::optional<std::string>& readErrorMessage() const { return readErrorMessage_; }
    // What made a write fail, in a sentence a person reads, where it is a cause they can mend:
    // the disk that holds the store is full, the store lies on a read-only file system, or the
    // program may not write it or its folder. None for any other failure.
    std::optional<std::string> writeFailureCause(const std::exception& error) const;
    // What keeps anything from being saved, as found when the store was opened (a file the program
    // may only read, a folder it may not write in, a full disk), in a sentence; none when nothing
    // was in the way.
    const std::optional<std::string>& writeProblem() const { return writeProblem_; }
    // Whether a write may succeed now: nothing is seen in the way of writing the store, and it was
    // not opened for reading only. Looked at without writing, so that retrying a write that would
    // fail again costs nothing and records nothing.
    bool mayWrite() const;

    // ---- The indexes' check. Opening leaves it out: the engine's full check reads the whole file,
    // a good part of a launch on a store of years. The program runs it once it is up, on a
    // connection of its own (StoreIndexCheck); until then the indexes are trusted, as every read
    // and write of the engine trusts them.

    // The store file; none for a store in memory.
    const std::optional<std::filesystem::path>& storeFile() const;
    // Acts on what a check of the indexes found: on damage the indexes are made again from their
    // tables, and when that fails, or damage remains, the store counts as unreadable
    // (`handleReadFailure`): a write through a damaged index could add a row beside the one it
    // replaces, one into a damaged table could replace the wrong row. Returns whether the
    // indexes were made again, after which lists read through them are worth reading again.
    bool mendIndexes(IndexCheckResult found);
    // Checks the indexes now, on the calling thread, and mends them as `mendIndexes` does.
    bool checkIndexes();

    // Run before every save and every fetch; a throw counts as a failure of the save or the read.
    std::function<void()> writeValidator;
    std::function<void()> readValidator;
    // Told of every read failure, with the message.
    std::function<void(const std::string&)> onReadFailure;

private:
    // Runs `read` behind the read check; a failure of either goes through `handleReadFailure`
    // and is rethrown.
    template <class Read> decltype(auto) guardedRead(Read&& read) {
        try {
            if (readValidator) readValidator();
            return read();
        } catch (...) {
            handleReadFailure();
            throw;
        }
    }
    // Runs one store operation; when it throws, whatever is staged is dropped before the error
    // goes on.
    template <class Operation> decltype(auto) staging(Operation&& operation) {
        try {
            return operation();
        } catch (...) {
            mainContext().rollback();
            throw;
        }
    }
    // Runs one step that writes to the file: beginning the write, staging, changing or deleting
    // rows. A file found damaged on the way is a failed read (`handleReadFailure`); anything else
    // that stops the write (the file locked by another program, read-only, a full disk) drops
    // what is staged and records `storeWriteFailed`, and later saves stay possible.
    template <class Step> decltype(auto) writeStep(Step&& step) {
        try {
            return step();
        } catch (const StoreError& error) {
            failedWriteStep(error);
            throw;
        }
    }
    void failedWriteStep(const StoreError& error);
    template <StoredEntity E> void stageInsert(const E& row) {
        writeStep([&] { mainContext().insert(row); });
    }
    template <StoredEntity E> void stageUpdate(const E& row) {
        writeStep([&] { mainContext().update(row); });
    }
    // Stages the rows with `id` (in any letter case it is stored in) deleted, behind the read
    // check: the indexed form of fetching every row and deleting the matching ones.
    template <StoredEntity E> void removeRowsWithID(const UUID& id) {
        guardedRead([] {});
        writeStep([&] { mainContext().template removeAll<E>("id", id); });
    }
    // Stages every row of the entity deleted, behind the read check.
    template <StoredEntity E> void removeAllRows() {
        guardedRead([] {});
        writeStep([&] { mainContext().template removeAll<E>(); });
    }
    // Sizes lists for every row of the entity at once, behind the read guard: a large load then
    // fills its memory once instead of growing into it.
    template <StoredEntity E, class... Lists> void reserveRows(Lists&... lists) {
        std::size_t rows = guardedRead([&] { return mainContext().template count<E>(); });
        (lists.reserve(rows), ...);
    }
    // The completed focus sessions in the order of `loadSessions`, with only what the focus totals
    // depend on; empty after a failed read, as `loadSessions` is.
    std::vector<FocusSession> loadCompletedFocusSummaries();
    // The stored world after a completion write.
    WorldState currentWorldState();
    // Stages the completed session with its object, or with the object planted for it before.
    void stageCompletion(const FocusSession& session, const WorldObject& object);
    bool flag(const char* key, bool inMemory) const;

    void removeLegacyUsageStatistics();
    void seedDefaultProjectsIfNeeded();
    void migrateForestPlacements();
    void ensureAppPreferences();

    AppDiagnostics& diagnostics_;
    const platform::Clock& clock_;
    std::filesystem::path directoryURL_;
    bool forestPlacementMigrationFailed_ = false;
    platform::UserDefaults* setupDefaults_ = nullptr;
    bool inMemoryDisplaySetupCompleted_ = false;
    bool inMemoryHalloweenDecorationsEnabled_ = false;
    bool inMemoryWallpaperHidden_ = false;
    std::string displaySetupKey_ = "orvane.displaySetupCompleted.v1";
    std::unique_ptr<ModelContainer> modelContainer_;
    std::optional<std::string> readErrorMessage_;
    std::optional<std::string> writeProblem_;
    // What stands in the way of writing the store now, in a sentence; none when nothing does.
    std::optional<std::string> currentWriteProblem() const;
};

} // namespace orvane

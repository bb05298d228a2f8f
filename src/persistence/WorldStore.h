#pragma once

// The one object through which the program reads and writes its persistent state. Opening makes
// or upgrades the store file and runs the data upgrades of every launch; every read passes the
// read guard and every save the write guard. Main thread only.

#include "persistence/store/ModelContainer.h"
#include "persistence/store/ModelContext.h"
#include "world/layout/WorldPlacementSlot.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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

// What the store works with besides its file. Null members take the process-wide services.
struct WorldStoreEnvironment {
    AppDiagnostics* diagnostics = nullptr;
    const platform::Clock* clock = nullptr;
    // The guards' checks from the start, so that tests can make opening's own reads and saves fail.
    std::function<void()> readValidator;
    std::function<void()> writeValidator;
};

class WorldStore {
public:
    static constexpr const char* storeFileName = "Kestrune.store";
    static constexpr const char* storeFolderName = "Kestrune";
    static constexpr const char* legacyUsageStatisticsFileName = "usage-statistics-v1.json";
    static constexpr const char* legacyUsageStatisticsRevokedKey = "orvane.usageStatistics.revoked.v1";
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
    // else the check's or the storage engine's error.
    void save();
    // The read guard's reaction: records `storeReadFailed`, drops staged changes, sets the read
    // failure message (for good) and tells `onReadFailure`.
    void handleReadFailure();

    // The read guard and a fetch of every row of one entity, lowest row first. A failure of the
    // check or the fetch goes through `handleReadFailure` and is rethrown.
    template <StoredEntity E> std::vector<E> fetchRows() {
        try {
            if (readValidator) readValidator();
            return modelContainer_->mainContext().template fetch<E>();
        } catch (...) {
            handleReadFailure();
            throw;
        }
    }
    // The same guard, with the rows handed to `visit` one at a time (see ModelContext::forEach).
    template <StoredEntity E, class Visit> void forEachRow(Visit&& visit) {
        try {
            if (readValidator) readValidator();
            modelContainer_->mainContext().template forEach<E>(visit);
        } catch (...) {
            handleReadFailure();
            throw;
        }
    }
    // The context in which writes are staged until `save`.
    ModelContext& mainContext() { return modelContainer_->mainContext(); }

    // The slot the placement scheme before the current one gave tree number `elementIndex` (from
    // 0, negative counting as 0): every 500 trees, 200 on the first layout, then 100 on each of
    // the next three.
    static WorldPlacementSlot legacyPlacementSlot(std::int64_t elementIndex);

    const std::filesystem::path& directoryURL() const { return directoryURL_; }
    bool forestPlacementMigrationFailed() const { return forestPlacementMigrationFailed_; }
    const std::optional<std::string>& readErrorMessage() const { return readErrorMessage_; }

    // Run before every save and every fetch; a throw counts as a failure of the save or the read.
    std::function<void()> writeValidator;
    std::function<void()> readValidator;
    // Told of every read failure, with the message.
    std::function<void(const std::string&)> onReadFailure;

private:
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
};

} // namespace orvane

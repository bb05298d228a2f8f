#include "persistence/WorldStore.h"

#include "diagnostics/AppDiagnostics.h"
#include "model/projects/FocusProject.h"
#include "model/settings/AppPreferences.h"
#include "persistence/WorldStoreReadError.h"
#include "persistence/schema/CurrentSchema.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/Clock.h"

#include <system_error>

namespace orvane {

namespace fs = std::filesystem;

WorldStore::WorldStore(std::optional<fs::path> directory, WorldStoreEnvironment environment)
    : writeValidator(std::move(environment.writeValidator)),
      readValidator(std::move(environment.readValidator)),
      diagnostics_(environment.diagnostics ? *environment.diagnostics : AppDiagnostics::shared()),
      clock_(environment.clock ? *environment.clock : platform::SystemClock::shared()) {
    // The program's data folder already is the "Kestrune" folder of the user's data folder.
    directoryURL_ = directory ? *directory / storeFolderName : platform::paths::applicationSupportDirectory();
    setupDefaults_ = directory ? nullptr : &platform::UserDefaults::standard();
    modelContainer_ = makeContainer(directoryURL_, false);
    diagnostics_.record(DiagnosticEvent::storeOpened);
    removeLegacyUsageStatistics();
    seedDefaultProjectsIfNeeded();
    try {
        migrateForestPlacements();
        ensureAppPreferences();
    } catch (...) {
        // The forest stays as it was; the controller tells the user once.
        mainContext().rollback();
        forestPlacementMigrationFailed_ = true;
        diagnostics_.record(DiagnosticEvent::placementMigrationFailed);
    }
}

WorldStore::~WorldStore() = default;

std::unique_ptr<ModelContainer> WorldStore::makeContainer(const fs::path& directory, bool inMemory) {
    if (inMemory) return ModelContainer::inMemory();
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) throw fs::filesystem_error("cannot create the store folder", directory, error);
    return ModelContainer::open(directory / storeFileName);
}

void WorldStore::save() {
    try {
        if (readErrorMessage_) throw WorldStoreReadError(WorldStoreReadError::Kind::writesBlocked);
        if (writeValidator) writeValidator();
        mainContext().save();
    } catch (...) {
        mainContext().rollback();
        diagnostics_.record(DiagnosticEvent::storeWriteFailed);
        throw;
    }
}

void WorldStore::handleReadFailure() {
    diagnostics_.record(DiagnosticEvent::storeReadFailed);
    mainContext().rollback();
    readErrorMessage_ = readFailureMessage;
    if (onReadFailure) onReadFailure(*readErrorMessage_);
}

void WorldStore::removeLegacyUsageStatistics() {
    std::error_code ignored;
    fs::remove(directoryURL_ / legacyUsageStatisticsFileName, ignored);
    if (setupDefaults_) setupDefaults_->remove(legacyUsageStatisticsRevokedKey);
}

void WorldStore::seedDefaultProjectsIfNeeded() {
    // Archived projects count: a user who archived every project keeps an empty list.
    if (!fetchRows<PersistentFocusProject>().empty()) return;
    for (const auto& project : FocusProject::defaultProjects()) mainContext().insert(PersistentFocusProject(project));
    save();
}

void WorldStore::migrateForestPlacements() {}

void WorldStore::ensureAppPreferences() {
    auto rows = fetchRows<PersistentAppPreferences>();
    if (rows.empty()) {
        mainContext().insert(PersistentAppPreferences(AppPreferences{}));
        save();
        return;
    }
    auto& first = rows.front();
    if (first.forestProgressVersion >= 1) return;
    first.forestProgressVersion = 1;
    mainContext().update(first);
    save();
}

} // namespace orvane

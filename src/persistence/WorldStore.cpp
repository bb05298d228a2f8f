#include "persistence/WorldStore.h"

#include "diagnostics/AppDiagnostics.h"
#include "model/projects/FocusProject.h"
#include "model/settings/AppPreferences.h"
#include "persistence/WorldStoreReadError.h"
#include "persistence/schema/CurrentSchema.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WriteObstacle.h"
#include "platform/runloop/Clock.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <algorithm>
#include <map>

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
    setupDefaults_ = environment.setupDefaults ? environment.setupDefaults
                     : directory                ? nullptr
                                                : &platform::UserDefaults::standard();
    modelContainer_ = makeContainer(directoryURL_, false);
    modelContainer_->setBusyTimeout(environment.busyTimeout);
    writeProblem_ = currentWriteProblem();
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
    // Made durable at once: the first completed sessions must not vanish with a folder that a
    // power cut never saw.
    if (auto error = platform::paths::createDirectoriesDurably(directory))
        throw fs::filesystem_error("cannot create the store folder", directory, error);
    return ModelContainer::open(directory / storeFileName);
}

void WorldStore::save() {
    try {
        if (readErrorMessage_) throw WorldStoreReadError(WorldStoreReadError::Kind::writesBlocked);
        if (writeValidator) writeValidator();
        mainContext().save();
    } catch (const StoreError& error) {
        mainContext().rollback();
        diagnostics_.record(DiagnosticEvent::storeWriteFailed);
        if (error.isReadFailure()) handleReadFailure();
        throw;
    } catch (...) {
        mainContext().rollback();
        diagnostics_.record(DiagnosticEvent::storeWriteFailed);
        throw;
    }
}

namespace {
constexpr const char* fullDiskSentence = "The disk that holds your local data is full.";

std::string asSentence(std::string words) {
    if (!words.empty() && words[0] >= 'a' && words[0] <= 'z') words[0] = static_cast<char>(words[0] - 'a' + 'A');
    return words + ".";
}
} // namespace

std::optional<std::string> WorldStore::currentWriteProblem() const {
    const fs::path file = directoryURL_ / storeFileName;
    std::optional<std::string> cause;
    if (auto obstacle = platform::writeObstacle(directoryURL_, file)) {
        if (obstacle->code == std::errc::no_space_on_device) cause = fullDiskSentence;
        else if (auto words = platform::writeFailureCause(obstacle->code, obstacle->where)) cause = asSentence(*words);
    }
    // The file was opened for reading only: mending the cause is not enough while it stays open so.
    if (modelContainer_->isReadOnly())
        return cause ? *cause + " Once that is mended, quit and reopen ORVANE to save again."
                     : "ORVANE could open " + file.string() + " for reading only. Quit and reopen ORVANE to save again.";
    return cause;
}

std::optional<std::string> WorldStore::writeFailureCause(const std::exception& error) const {
    const auto* storeError = dynamic_cast<const StoreError*>(&error);
    if (!storeError || !storeError->isRefusedWrite()) return std::nullopt;
    if (storeError->isFullDisk(directoryURL_)) return fullDiskSentence;
    return currentWriteProblem();
}

bool WorldStore::mayWrite() const {
    return !modelContainer_->isReadOnly() && !platform::writeObstacle(directoryURL_, directoryURL_ / storeFileName);
}

bool WorldStore::mendIndexes(IndexCheckResult found) {
    if (found != IndexCheckResult::damaged || readErrorMessage_) return false;
    // Checked again once the indexes are made again: damage that remains lies in the tables
    // (rows out of order, rows sharing a number), where a write could replace the wrong row.
    if (modelContainer_->rebuildIndexes() && modelContainer_->checkIndexes() != IndexCheckResult::damaged) return true;
    // What is stored is read as it is, but changes wait until the file is mended.
    handleReadFailure();
    return false;
}

bool WorldStore::checkIndexes() { return mendIndexes(modelContainer_->checkIndexes()); }

const std::optional<fs::path>& WorldStore::storeFile() const { return modelContainer_->file(); }

void WorldStore::failedWriteStep(const StoreError& error) {
    if (error.isReadFailure()) {
        handleReadFailure();
        return;
    }
    mainContext().rollback();
    diagnostics_.record(DiagnosticEvent::storeWriteFailed);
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
    for (const auto& project : FocusProject::defaultProjects()) stageInsert(PersistentFocusProject(project));
    save();
}

WorldPlacementSlot WorldStore::legacyPlacementSlot(std::int64_t elementIndex) {
    std::int64_t d = std::max<std::int64_t>(elementIndex, 0) % 500;
    std::size_t layout = d < 200 ? 0 : d < 300 ? 1 : d < 400 ? 2 : 3;
    std::int64_t first = layout == 0 ? 0 : 100 + 100 * static_cast<std::int64_t>(layout);
    const auto& slot = ForestLayoutCatalog::templates().at(layout).treeSlots.at(static_cast<std::size_t>(d - first));
    return WorldPlacementSlot{slot.id, slot.x, slot.y, slot.treeWidthScale};
}

void WorldStore::migrateForestPlacements() {
    // Trees that still stand where the earlier scheme put them move to the slot the current scheme
    // gives the same tree. A moved tree no longer matches its legacy slot, so later openings leave
    // it alone.
    struct Tree {
        std::int64_t rowID;
        Date createdAt;
        UUID id;
        std::optional<std::string> placementId;
    };
    std::vector<Tree> trees;
    // Only the columns the upgrade decides on are read: every opening runs it over every tree.
    forEachRow<PersistentWorldObjectPlacement>([&](PersistentWorldObjectPlacement&& row) {
        std::string world = platform::text::trimmed(row.worldID.value_or(""));
        if ((world.empty() || world == "tannewyk") && row.typeRawValue == "tree")
            trees.push_back(Tree{*row.rowID, row.createdAt, row.id, std::move(row.placementId)});
    });
    // Creation order, ties by the id's text, which orders as its bytes do. Trees are stored as
    // they are planted, so the rows nearly always come in this order already.
    auto planted = [](const Tree& a, const Tree& b) {
        if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
        return a.id < b.id;
    };
    if (!std::is_sorted(trees.begin(), trees.end(), planted)) std::stable_sort(trees.begin(), trees.end(), planted);
    std::map<std::int64_t, WorldPlacementSlot> moves;
    for (std::size_t i = 0; i < trees.size(); ++i) {
        auto index = static_cast<std::int64_t>(i);
        auto legacy = legacyPlacementSlot(index);
        if (trees[i].placementId != legacy.placementId) continue;
        auto current = ForestLayoutCatalog::placementSlot(index, std::nullopt);
        if (trees[i].placementId != current.placementId) moves.emplace(trees[i].rowID, current);
    }
    if (moves.empty()) return;
    for (auto& row : fetchRows<PersistentWorldObject>()) {
        auto move = moves.find(*row.rowID);
        if (move == moves.end()) continue;
        row.placementId = move->second.placementId;
        row.positionX = move->second.x;
        row.positionY = move->second.y;
        stageUpdate(row);
    }
    save();
}

void WorldStore::ensureAppPreferences() {
    auto rows = fetchRows<PersistentAppPreferences>();
    if (rows.empty()) {
        stageInsert(PersistentAppPreferences(AppPreferences{}));
        save();
        return;
    }
    auto& first = rows.front();
    if (first.forestProgressVersion >= 1) return;
    first.forestProgressVersion = 1;
    stageUpdate(first);
    save();
}

} // namespace orvane

#include "persistence/store/ModelContainer.h"

#include "persistence/schema/ORVANEMigrationPlan.h"
#include "persistence/store/ModelContext.h"
#include "persistence/store/SqliteSupport.h"
#include "persistence/store/StoreError.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WriteObstacle.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace orvane {

namespace {

int userVersion(sqlite3* database) {
    auto statement = sqlite::prepare(database, "PRAGMA user_version");
    if (!sqlite::step(database, statement.get())) return 0;
    return sqlite3_column_int(statement.get(), 0);
}

bool hasTables(sqlite3* database) {
    auto statement = sqlite::prepare(database, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    return sqlite::step(database, statement.get()) && sqlite3_column_int64(statement.get(), 0) > 0;
}

// Every entity of `schema` must have its table and every attribute its column.
void verifyEntities(sqlite3* database, const VersionedSchema& schema) {
    auto statement = sqlite::prepare(database, "SELECT name FROM pragma_table_info(?1)");
    for (const EntityDescription* entity : schema.models) {
        sqlite::ResetOnExit reset(statement.get());
        sqlite3_bind_text(statement.get(), 1, entity->name, -1, SQLITE_STATIC);
        std::set<std::string> columns;
        while (sqlite::step(database, statement.get()))
            columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
        if (columns.empty()) throw StoreError(std::string("the store has no ") + entity->name + " table");
        for (const auto& attribute : entity->attributes)
            if (!columns.contains(attribute.name))
                throw StoreError(std::string("the store's ") + entity->name + " table has no " + attribute.name + " column");
    }
}

// The statement that made the index of this name, or none.
std::optional<std::string> indexStatement(sqlite3* database, const std::string& name) {
    auto statement = sqlite::prepare(database, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
    sqlite3_bind_text(statement.get(), 1, name.c_str(), -1, SQLITE_STATIC);
    if (!sqlite::step(database, statement.get()) || sqlite3_column_type(statement.get(), 0) != SQLITE_TEXT)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
}

bool lookupIndexesAreCurrent(sqlite3* database) {
    for (const auto& index : ORVANEMigrationPlan::lookupIndexes())
        if (indexStatement(database, index.name) != index.statement) return false;
    return true;
}

// Runs version 1 for a new store, then every stage the store has not had, brings the indexes to
// their current form, records the current version and checks the result, all in one transaction:
// a failure anywhere leaves the file as it was.
void upgrade(sqlite3* database, int from) {
    const auto& current = ORVANEMigrationPlan::current();
    sqlite::execute(database, "BEGIN IMMEDIATE");
    try {
        if (from == 0) {
            for (const char* statement : ORVANEMigrationPlan::version1Statements()) sqlite::execute(database, statement);
            from = 1;
        }
        for (const auto& stage : ORVANEMigrationPlan::stages())
            if (stage.fromVersion.major >= from)
                for (const char* statement : stage.statements) sqlite::execute(database, statement);
        for (const auto& index : ORVANEMigrationPlan::lookupIndexes()) {
            if (indexStatement(database, index.name) == index.statement) continue;
            // Names come from the plan, never from the file.
            sqlite::execute(database, ("DROP INDEX IF EXISTS \"" + index.name + "\"").c_str());
            sqlite::execute(database, index.statement.c_str());
        }
        // The pragma takes no bound value; the number is the plan's own.
        sqlite::execute(database,
                        ("PRAGMA user_version = " + std::to_string(current.versionIdentifier.major)).c_str());
        verifyEntities(database, current);
        sqlite::execute(database, "COMMIT");
    } catch (...) {
        sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// An index that has lost or gained entries (a damaged disk, a crash on a file system that does not
// keep its promises) goes unnoticed by the engine's reads, but a lookup by id through it misses
// rows: a write that replaces a row would then add a second one beside it. The indexes hold
// nothing of their own: where the check finds one damaged, they are made again from their tables.
// False when one stays damaged (the engine could not rebuild it); a file too damaged to check is
// left to the reads, which say so.
bool indexesAreWhole(sqlite3* database) {
    bool damaged = false;
    try {
        auto statement = sqlite::prepare(database, "PRAGMA integrity_check");
        while (sqlite::step(database, statement.get())) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            damaged = damaged || (text && std::string_view(text).find(" index ") != std::string_view::npos);
        }
    } catch (const StoreError&) {
        return true;
    }
    if (!damaged) return true;
    try {
        sqlite::execute(database, "REINDEX");
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

std::unique_ptr<SQLite::Database> openDatabase(const std::string& name) {
    try {
        // One connection, used on the main thread only: the engine's own locking is not needed.
        return std::make_unique<SQLite::Database>(name, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
    } catch (const SQLite::Exception& error) {
        throw StoreError("cannot open the store: " + std::string(error.what()), error.getExtendedErrorCode());
    }
}

// Judges the file before anything is written to it: a file refused here is left exactly as it
// was. Only an accepted store is upgraded and switched to its journal mode.
// False when the store's indexes are damaged past mending (see indexesAreWhole).
bool prepareStore(sqlite3* database) {
    int version = userVersion(database); // the first read: a file that is not a database fails here
    const auto& schemas = ORVANEMigrationPlan::schemas();
    const int current = ORVANEMigrationPlan::current().versionIdentifier.major;
    if (version > current)
        throw StoreError("the store was written by a newer version of the program (schema " + std::to_string(version) + ")");
    if (version < 0 || (version == 0 && hasTables(database)))
        throw StoreError("the file is a database of another program");
    // A store of a known version holds every table and column of that version; anything less is
    // another program's database or a damaged store.
    if (version > 0) verifyEntities(database, schemas.at(static_cast<std::size_t>(version - 1)));
    if (version < current) {
        upgrade(database, version);
    } else if (!lookupIndexesAreCurrent(database)) {
        // Indexes an earlier program made still find every row, only slower: a store that cannot
        // be written now (read-only, or held by another program) opens with them all the same.
        try {
            upgrade(database, version);
        } catch (const StoreError& error) {
            if (error.isReadFailure()) throw;
        }
    }
    const bool indexesWhole = indexesAreWhole(database);
    // A completed session must survive a power cut: every commit is synced to the journal.
    sqlite::execute(database, "PRAGMA journal_mode = WAL");
    sqlite::execute(database, "PRAGMA synchronous = FULL");
    return indexesWhole;
}

// The sentence a person reads: which file, and what is wrong with it.
std::string cannotOpen(const std::filesystem::path& file, const std::string& problem) {
    return "The local data in " + file.string() + " cannot be opened: " + problem + ".";
}

// What an engine's failure says about the file, in words a person reads, before the engine's own.
std::string describe(const StoreError& error, const std::filesystem::path& file) {
    std::string words;
    if (error.isFullDisk(file.parent_path())) return "the disk is full (" + std::string(error.what()) + ")";
    // The engine says only that it cannot open or write; the file system says why.
    if (error.isRefusedWrite())
        if (auto obstacle = platform::writeObstacle(file.parent_path(), file))
            if (auto cause = platform::writeFailureCause(obstacle->code, obstacle->where)) return *cause + " (" + error.what() + ")";
    switch (error.code() & 0xff) {
    case SQLITE_NOTADB: words = "it is not a database"; break;
    case SQLITE_CORRUPT: words = "it is damaged"; break;
    case SQLITE_READONLY:
    case SQLITE_PERM: words = "it may not be written"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: words = "another program is using it"; break;
    case SQLITE_IOERR: words = "the disk could not read or write it"; break;
    default: return error.what();  // our own checks say it in words already
    }
    return words + " (" + error.what() + ")";
}

} // namespace

ModelContainer::ModelContainer(std::unique_ptr<SQLite::Database> database)
    : database_(std::move(database)), context_(std::make_unique<ModelContext>(*database_)) {}

ModelContainer::~ModelContainer() {
    context_->rollback();
    context_.reset();
}

std::unique_ptr<ModelContainer> ModelContainer::open(const std::filesystem::path& file) {
    // Looked at before the engine opens it: the engine would follow a link to nothing into a new,
    // empty store at its end (the person greeted as new, their forest elsewhere), and reads a pipe,
    // a device or a folder only to say "disk I/O error".
    if (auto problem = platform::paths::notARegularFile(file)) throw StoreError(cannotOpen(file, "it " + *problem));
    try {
        auto database = openDatabase(file.string());
        database->setBusyTimeout(2000);
        const bool indexesWhole = prepareStore(database->getHandle());
        auto container = std::unique_ptr<ModelContainer>(new ModelContainer(std::move(database)));
        container->indexesDamaged_ = !indexesWhole;
        return container;
    } catch (const StoreError& error) {
        throw StoreError(cannotOpen(file, describe(error, file)), error.code());
    }
}

bool ModelContainer::isReadOnly() const { return sqlite3_db_readonly(database_->getHandle(), "main") == 1; }

void ModelContainer::setBusyTimeout(double seconds) {
    double milliseconds = seconds * 1000;
    // NaN and negative waits mean no wait; a longer one is held at a minute.
    int wait = milliseconds > 0 ? static_cast<int>(milliseconds < 60000 ? milliseconds : 60000) : 0;
    database_->setBusyTimeout(wait);
}

std::unique_ptr<ModelContainer> ModelContainer::inMemory() {
    auto database = openDatabase(":memory:");
    prepareStore(database->getHandle());
    return std::unique_ptr<ModelContainer>(new ModelContainer(std::move(database)));
}

} // namespace orvane

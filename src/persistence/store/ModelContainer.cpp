#include "persistence/store/ModelContainer.h"

#include "persistence/schema/ORVANEMigrationPlan.h"
#include "persistence/store/ModelContext.h"
#include "persistence/store/SqliteSupport.h"
#include "persistence/store/StoreError.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <set>
#include <string>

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

// Runs version 1 for a new store and then every stage the store has not had, and records the
// current version, all in one transaction.
void migrate(sqlite3* database, int from) {
    const int current = ORVANEMigrationPlan::current().versionIdentifier.major;
    sqlite::execute(database, "BEGIN IMMEDIATE");
    try {
        if (from == 0) {
            for (const char* statement : ORVANEMigrationPlan::version1Statements()) sqlite::execute(database, statement);
            from = 1;
        }
        for (const auto& stage : ORVANEMigrationPlan::stages())
            if (stage.fromVersion.major >= from)
                for (const char* statement : stage.statements) sqlite::execute(database, statement);
        // The pragma takes no bound value; the number is the plan's own.
        sqlite::execute(database, ("PRAGMA user_version = " + std::to_string(current)).c_str());
        sqlite::execute(database, "COMMIT");
    } catch (...) {
        sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Every entity of the current version must have its table and every attribute its column.
void verifySchema(sqlite3* database) {
    auto statement = sqlite::prepare(database, "SELECT name FROM pragma_table_info(?1)");
    for (const EntityDescription* entity : ORVANEMigrationPlan::current().models) {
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

std::unique_ptr<SQLite::Database> openDatabase(const std::string& name) {
    try {
        // One connection, used on the main thread only: the engine's own locking is not needed.
        return std::make_unique<SQLite::Database>(name, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
    } catch (const SQLite::Exception& error) {
        throw StoreError("cannot open the store: " + std::string(error.what()), error.getExtendedErrorCode());
    }
}

void prepareStore(sqlite3* database) {
    int version = userVersion(database); // the first read: a file that is not a database fails here
    const int current = ORVANEMigrationPlan::current().versionIdentifier.major;
    if (version > current)
        throw StoreError("the store was written by a newer version of the program (schema " + std::to_string(version) + ")");
    if (version < 0 || (version == 0 && hasTables(database)))
        throw StoreError("the file is a database of another program");
    // A completed session must survive a power cut: every commit is synced to the journal.
    sqlite::execute(database, "PRAGMA journal_mode = WAL");
    sqlite::execute(database, "PRAGMA synchronous = FULL");
    if (version < current) migrate(database, version);
    verifySchema(database);
}

} // namespace

ModelContainer::ModelContainer(std::unique_ptr<SQLite::Database> database)
    : database_(std::move(database)), context_(std::make_unique<ModelContext>(*database_)) {}

ModelContainer::~ModelContainer() {
    context_->rollback();
    context_.reset();
}

std::unique_ptr<ModelContainer> ModelContainer::open(const std::filesystem::path& file) {
    auto database = openDatabase(file.string());
    database->setBusyTimeout(2000);
    prepareStore(database->getHandle());
    return std::unique_ptr<ModelContainer>(new ModelContainer(std::move(database)));
}

std::unique_ptr<ModelContainer> ModelContainer::inMemory() {
    auto database = openDatabase(":memory:");
    prepareStore(database->getHandle());
    return std::unique_ptr<ModelContainer>(new ModelContainer(std::move(database)));
}

} // namespace orvane

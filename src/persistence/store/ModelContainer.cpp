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

// Whether the file lists anything at all. The engine reads every listing by its statement alone,
// whatever the type beside it says (a damaged listing may say "Index", or hold its type as bytes).
bool hasListings(sqlite3* database) {
    auto statement = sqlite::prepare(database, "SELECT count(*) FROM sqlite_master");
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

// Whether the file holds an index made by exactly this statement, which names the index: the
// engine knows an index by its statement, whatever name or type the file lists beside it.
bool hasIndexMadeBy(sqlite3* database, const std::string& statementText) {
    auto statement = sqlite::prepare(database, "SELECT 1 FROM sqlite_master WHERE sql = ?1");
    sqlite3_bind_text(statement.get(), 1, statementText.c_str(), -1, SQLITE_STATIC);
    return sqlite::step(database, statement.get());
}

// A table or index the file lists under a name other than the one its statement gives it (a
// damaged file), whatever type the listing says: the engine knows it by the statement's name, and
// dropping or changing it would leave its listing behind, beside the one making it again adds.
std::optional<std::string> misnamedListing(sqlite3* database) {
    auto statement = sqlite::prepare(database,
                                     "SELECT name FROM sqlite_master WHERE sql IS NOT NULL AND type IS NOT 'trigger' AND "
                                     "name NOT IN (SELECT name FROM pragma_table_list) AND "
                                     "name NOT IN (SELECT indexes.name FROM pragma_table_list AS tables, "
                                     "pragma_index_list(tables.name) AS indexes)");
    if (!sqlite::step(database, statement.get())) return std::nullopt;
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    return std::string(name ? name : "");
}

// Refuses a store of `version` that a launch cannot trust: one lacking a table or column of its
// version (another program's database, or a damaged store), or listing one under another name.
void acceptStore(sqlite3* database, int version) {
    if (version == 0 && hasListings(database)) throw StoreError("the file is a database of another program");
    if (version > 0) verifyEntities(database, ORVANEMigrationPlan::schemas().at(static_cast<std::size_t>(version - 1)));
    if (auto listed = misnamedListing(database))
        throw StoreError("it lists \"" + *listed + "\" under a name other than the one it was made with", SQLITE_CORRUPT);
}

// Reads the schema again from the file, as the next launch will, inside the transaction that
// changed it, and checks it as a launch does: a listing that the statements run left behind or
// listed twice fails here, and the transaction goes back, rather than leaving a store that opened
// once and never again. A new schema version makes the engine read the file's schema afresh.
void checkAsTheNextLaunch(sqlite3* database, int version) {
    int schemaVersion = 0;
    {
        auto statement = sqlite::prepare(database, "PRAGMA schema_version");
        if (sqlite::step(database, statement.get())) schemaVersion = sqlite3_column_int(statement.get(), 0);
    }
    sqlite::execute(database, ("PRAGMA schema_version = " + std::to_string(schemaVersion + 1)).c_str());
    try {
        sqlite::execute(database, "SELECT count(*) FROM sqlite_master");
        acceptStore(database, version);
    } catch (const StoreError& error) {
        // A schema the next launch would refuse is not the file's damage but what bringing it up
        // to date would do: a store of the current version still opens as it is. A disk or another
        // program in the way is said as itself.
        const int code = error.code() & 0xff;
        if (code != 0 && code != SQLITE_CORRUPT && code != SQLITE_ERROR) throw;
        throw StoreError(std::string("bringing it up to date would leave it unreadable (") + error.what() + ")");
    }
}

bool lookupIndexesAreCurrent(sqlite3* database) {
    for (const auto& index : ORVANEMigrationPlan::lookupIndexes())
        if (!hasIndexMadeBy(database, index.statement)) return false;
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
            if (hasIndexMadeBy(database, index.statement)) continue;
            // Names come from the plan, never from the file.
            sqlite::execute(database, ("DROP INDEX IF EXISTS \"" + index.name + "\"").c_str());
            sqlite::execute(database, index.statement.c_str());
        }
        // The pragma takes no bound value; the number is the plan's own.
        sqlite::execute(database,
                        ("PRAGMA user_version = " + std::to_string(current.versionIdentifier.major)).c_str());
        checkAsTheNextLaunch(database, current.versionIdentifier.major);
        sqlite::execute(database, "COMMIT");
    } catch (...) {
        sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// An index that has lost or gained entries (a damaged disk, a crash on a file system that does not
// keep its promises) goes unnoticed by the engine's reads, but a lookup by id through it misses
// rows: a write that replaces a row would then add a second one beside it. Only the engine's full
// check compares every index with its table (its quick check does not), and it reads the whole
// file: on a store of years that is a large part of a launch, so it runs on a connection of its
// own once the program is up. Any damage it reports may lie in an index, whose pages it names
// only by number: every report counts, and the indexes are made again from the tables, which
// fails where a table itself cannot be read. A page that nothing uses is space lost, not damage:
// every row is still found and written where it belongs, so it never stops the person's changes.
// A check that could not be made (the file cannot be opened, or the check was stopped) finds
// nothing.
bool isUnusedPageReport(std::string_view text) {
    constexpr std::string_view head = "Page ", tail = " is never used";
    if (!text.starts_with(head) || !text.ends_with(tail) || text.size() == head.size() + tail.size()) return false;
    const auto number = text.substr(head.size(), text.size() - head.size() - tail.size());
    return number.find_first_not_of("0123456789") == std::string_view::npos;
}

// The engine may give several reports in one row, one a line, under a heading naming the schema.
bool reportsDamage(std::string_view report) {
    if (report == "ok") return false;
    while (!report.empty()) {
        const auto end = report.find('\n');
        const auto line = report.substr(0, end);
        const bool heading = line.starts_with("*** in database ") && line.ends_with(" ***");
        if (!line.empty() && !heading && !isUnusedPageReport(line)) return true;
        if (end == std::string_view::npos) break;
        report.remove_prefix(end + 1);
    }
    return false;
}

IndexCheckResult checkIndexesOf(sqlite3* database) {
    bool damaged = false;
    try {
        auto statement = sqlite::prepare(database, "PRAGMA integrity_check");
        while (sqlite::step(database, statement.get())) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            damaged = damaged || !text || reportsDamage(text);
        }
    } catch (const StoreError& error) {
        return error.isReadFailure() ? IndexCheckResult::damaged : IndexCheckResult::unchecked;
    }
    return damaged ? IndexCheckResult::damaged : IndexCheckResult::whole;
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
void prepareStore(sqlite3* database) {
    int version = userVersion(database); // the first read: a file that is not a database fails here
    const int current = ORVANEMigrationPlan::current().versionIdentifier.major;
    if (version > current)
        throw StoreError("the store was written by a newer version of the program (schema " + std::to_string(version) + ")");
    if (version < 0) throw StoreError("the file is a database of another program");
    acceptStore(database, version);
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
    // A completed session must survive a power cut: every commit is synced to the journal.
    sqlite::execute(database, "PRAGMA journal_mode = WAL");
    sqlite::execute(database, "PRAGMA synchronous = FULL");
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
        prepareStore(database->getHandle());
        auto container = std::unique_ptr<ModelContainer>(new ModelContainer(std::move(database)));
        container->file_ = file;
        return container;
    } catch (const StoreError& error) {
        throw StoreError(cannotOpen(file, describe(error, file)), error.code());
    }
}

IndexCheckResult ModelContainer::checkIndexes(const std::filesystem::path& file, const std::atomic<bool>* cancelled) {
    sqlite3* database = nullptr;
    // Only read: a check never changes the file, and may run while the main connection writes.
    int code = sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(database, sqlite3_close_v2);
    if (code != SQLITE_OK) return IndexCheckResult::unchecked;
    sqlite3_busy_timeout(database, 2000);
    if (cancelled) {
        // Looked at every few thousand steps of the engine: a program that quits does not wait for
        // the rest of the file to be read.
        sqlite3_progress_handler(
            database, 4096, [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(cancelled));
    }
    return checkIndexesOf(database);
}

IndexCheckResult ModelContainer::checkIndexes() const {
    if (!file_) return checkIndexesOf(database_->getHandle());
    return checkIndexes(*file_);
}

bool ModelContainer::rebuildIndexes() {
    // The indexes hold nothing of their own: they are made again from their tables.
    try {
        sqlite::execute(database_->getHandle(), "REINDEX");
        return true;
    } catch (const StoreError&) {
        return false;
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

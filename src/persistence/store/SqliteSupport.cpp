/*
 * Turns failures of the storage engine into StoreError, with the failed SQL or action in the
 * message. A prepared statement is finalized with its owning handle; between uses, ResetOnExit
 * readies it to run again.
 */
#include "persistence/store/SqliteSupport.h"

#include "persistence/store/StoreError.h"

#include <sqlite3.h>

namespace orvane::sqlite {

void StatementDeleter::operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }

void fail(sqlite3* database, int code, const std::string& what) {
    // The connection reports on its latest call, so this must run before another call on it.
    // `code` counts only without a connection.
    int extended = database ? sqlite3_extended_errcode(database) : code;
    std::string message = database ? sqlite3_errmsg(database) : sqlite3_errstr(code);
    throw StoreError(what + ": " + message, extended);
}

Statement prepare(sqlite3* database, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v3(database, sql.c_str(), static_cast<int>(sql.size() + 1), SQLITE_PREPARE_PERSISTENT,
                                  &raw, nullptr);
    Statement statement(raw);
    if (code != SQLITE_OK) fail(database, code, "cannot prepare \"" + sql + "\"");
    return statement;
}

void execute(sqlite3* database, const char* sql) {
    int code = sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) fail(database, code, std::string("cannot run \"") + sql + "\"");
}

bool step(sqlite3* database, sqlite3_stmt* statement) {
    int code = sqlite3_step(statement);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    fail(database, code, std::string("cannot run \"") + sqlite3_sql(statement) + "\"");
}

ResetOnExit::~ResetOnExit() {
    // A reset repeats the last step's error, which `step` has already thrown, so its result is
    // dropped.
    sqlite3_reset(statement_);
    // A reset keeps the bound values; without this they would carry over into the next use.
    sqlite3_clear_bindings(statement_);
}

} // namespace orvane::sqlite

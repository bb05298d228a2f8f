#pragma once

// The few storage-engine calls the store's own classes share. The engine's header stays in the
// .cpp files.

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace orvane::sqlite {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const noexcept;
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Compiles constant SQL text once, for repeated use. Throws StoreError.
Statement prepare(sqlite3* database, const std::string& sql);
// Runs SQL text that takes no values. Throws StoreError.
void execute(sqlite3* database, const char* sql);
// Steps a statement: true with a row, false when done. Throws StoreError.
bool step(sqlite3* database, sqlite3_stmt* statement);
[[noreturn]] void fail(sqlite3* database, int code, const std::string& what);

// Makes a cached statement ready for its next use however this use ends.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit();
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

} // namespace orvane::sqlite

/*
 * Binds a row's values to a prepared statement, one parameter after another. Each bind advances a
 * shared position, so calls must follow the order of the statement's parameters, and an absent
 * value still takes its place as NULL. Dates are stored as reals, booleans as the integers 1 and
 * 0, and UUIDs as text.
 */
#include "persistence/store/RowWriter.h"

#include "persistence/store/SqliteSupport.h"

#include <sqlite3.h>

namespace orvane {

void RowWriter::check(int result) {
    if (result != SQLITE_OK) sqlite::fail(sqlite3_db_handle(statement_), result, "cannot bind a value");
}

void RowWriter::null() { check(sqlite3_bind_null(statement_, parameter_++)); }

void RowWriter::string(const std::string& value) {
    // SQLITE_TRANSIENT has the engine copy the text before returning. uuid() relies on this: its
    // temporary string is gone before the statement runs.
    check(sqlite3_bind_text64(statement_, parameter_++, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
void RowWriter::string(const std::optional<std::string>& value) { value ? string(*value) : null(); }

void RowWriter::real(double value) { check(sqlite3_bind_double(statement_, parameter_++, value)); }
void RowWriter::real(std::optional<double> value) { value ? real(*value) : null(); }

void RowWriter::integer(std::int64_t value) {
    check(sqlite3_bind_int64(statement_, parameter_++, static_cast<sqlite3_int64>(value)));
}
void RowWriter::integer(std::optional<std::int64_t> value) { value ? integer(*value) : null(); }

void RowWriter::boolean(bool value) { integer(std::int64_t{value ? 1 : 0}); }
void RowWriter::boolean(std::optional<bool> value) { value ? boolean(*value) : null(); }

void RowWriter::date(Date value) { real(value.secondsSinceReferenceDate); }
void RowWriter::date(std::optional<Date> value) { value ? date(*value) : null(); }

void RowWriter::uuid(const UUID& value) { string(value.string()); }
void RowWriter::uuid(const std::optional<UUID>& value) { value ? uuid(*value) : null(); }

void RowWriter::bytes(const std::string& value) {
    // An empty value stays an empty blob, not NULL: no data and missing data differ.
    static const char empty = 0;
    // The engine binds NULL for a null pointer whatever the length, so an empty value passes the
    // address of a real byte with length 0.
    check(sqlite3_bind_blob64(statement_, parameter_++, value.empty() ? &empty : value.data(), value.size(),
                              SQLITE_TRANSIENT));
}
void RowWriter::bytes(const std::optional<std::string>& value) { value ? bytes(*value) : null(); }

} // namespace orvane

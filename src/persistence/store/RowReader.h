#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace orvane {

// Reads the attributes of one fetched row in declaration order. Every read gives none for NULL; the
// entity decides what a missing required value reads as. A damaged row never fails to read: a
// value of another storage class is converted the way the storage engine converts it, a real
// number that is not finite counts as missing (NaN never leaves the store), and text that is not a
// UUID reads as no UUID, except for a row's own id (`identity`).
class RowReader {
public:
    // `table` names the table the row is of, for `identity` (kept as given: a reader is made for
    // every row of a load, and its name is measured only for a row whose id cannot be read).
    RowReader(sqlite3_stmt* statement, int firstAttributeColumn, const char* table = "")
        : statement_(statement), column_(firstAttributeColumn), table_(table) {}

    // The row's own identity in the store file.
    std::int64_t rowID() const;

    std::optional<std::string> string();
    std::optional<double> real();
    std::optional<std::int64_t> integer();
    std::optional<bool> boolean();
    std::optional<Date> date();
    std::optional<UUID> uuid();
    // The row's own id. One that cannot be read (none, or text that is no UUID: a damaged file, or
    // one another program wrote) reads as an id that stands for this row, `idStandingFor`,
    // so that every such row keeps an identity of its own: a write of the record then replaces
    // this row (and stores that id in it) rather than adding a second one, and rows whose ids are
    // equally unreadable are not taken for one another.
    UUID identity() {
        if (auto id = uuid()) return *id;
        return idStandingFor(table_, rowID());
    }
    std::optional<std::string> bytes();

    // The id that stands for the row `rowID` of `table` while its own id cannot be read, and
    // back. Such ids are version 0, which no generator of ids makes, and differ between tables.
    static UUID idStandingFor(std::string_view table, std::int64_t rowID);
    static std::optional<std::int64_t> rowStoodForBy(std::string_view table, const UUID& id);
    // Whether `id` stands for a row of some table.
    static bool standsForARow(const UUID& id);

private:
    // The column's text as the engine holds it, valid until the row moves on.
    std::optional<std::string_view> text(int column);
    bool isNull(int column) const;

    sqlite3_stmt* statement_;
    int column_;
    const char* table_;
};

} // namespace orvane

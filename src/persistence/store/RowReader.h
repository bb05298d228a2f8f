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
// UUID reads as no UUID.
class RowReader {
public:
    RowReader(sqlite3_stmt* statement, int firstAttributeColumn) : statement_(statement), column_(firstAttributeColumn) {}

    // The row's own identity in the store file.
    std::int64_t rowID() const;

    std::optional<std::string> string();
    std::optional<double> real();
    std::optional<std::int64_t> integer();
    std::optional<bool> boolean();
    std::optional<Date> date();
    std::optional<UUID> uuid();
    std::optional<std::string> bytes();

private:
    // The column's text as the engine holds it, valid until the row moves on.
    std::optional<std::string_view> text(int column);
    bool isNull(int column) const;

    sqlite3_stmt* statement_;
    int column_;
};

} // namespace orvane

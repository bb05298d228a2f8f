#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3_stmt;

namespace orvane {

// Binds the attributes of one row in declaration order. None binds NULL; the storage engine also
// stores a real number that is not a number (NaN) as NULL, which the entities' reading rules cover.
class RowWriter {
public:
    RowWriter(sqlite3_stmt* statement, int firstParameter) : statement_(statement), parameter_(firstParameter) {}

    void string(const std::string& value);
    void string(const std::optional<std::string>& value);
    void real(double value);
    void real(std::optional<double> value);
    void integer(std::int64_t value);
    void integer(std::optional<std::int64_t> value);
    void boolean(bool value);
    void boolean(std::optional<bool> value);
    void date(Date value);
    void date(std::optional<Date> value);
    void uuid(const UUID& value);
    void uuid(const std::optional<UUID>& value);
    void bytes(const std::string& value);
    void bytes(const std::optional<std::string>& value);

private:
    void null();
    void check(int result);
    sqlite3_stmt* statement_;
    int parameter_;
};

} // namespace orvane

#include "persistence/store/RowReader.h"

#include <sqlite3.h>

#include <cmath>

namespace orvane {

std::int64_t RowReader::rowID() const { return sqlite3_column_int64(statement_, 0); }

std::optional<std::string> RowReader::string() {
    int column = column_++;
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    const auto* text = sqlite3_column_text(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    if (!text || size <= 0) return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::optional<double> RowReader::real() {
    int column = column_++;
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    double value = sqlite3_column_double(statement_, column);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> RowReader::integer() {
    int column = column_++;
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
}

std::optional<bool> RowReader::boolean() {
    auto value = integer();
    if (!value) return std::nullopt;
    return *value != 0;
}

std::optional<Date> RowReader::date() {
    auto seconds = real();
    if (!seconds) return std::nullopt;
    return Date(*seconds);
}

std::optional<UUID> RowReader::uuid() {
    // Parsed in place: ids are read by the hundred thousand when a long history loads.
    int column = column_++;
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    const auto* text = sqlite3_column_text(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    if (!text || size <= 0) return std::nullopt;
    return UUID::parse(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)));
}

std::optional<std::string> RowReader::bytes() {
    int column = column_++;
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    const void* data = sqlite3_column_blob(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    if (!data || size <= 0) return std::string();
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace orvane

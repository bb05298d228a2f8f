#include "persistence/store/RowReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane {

std::int64_t RowReader::rowID() const { return sqlite3_column_int64(statement_, 0); }

// A launch reads a few million values: each read asks the engine once for the value, and for its
// storage class only when the value could be a NULL (no text, or zero).

bool RowReader::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::optional<std::string> RowReader::string() {
    int column = column_++;
    std::optional<std::string_view> view = text(column);
    if (!view) return std::nullopt;
    return std::string(*view);
}

std::optional<std::string_view> RowReader::text(int column) {
    const auto* chars = sqlite3_column_text(statement_, column);
    if (!chars) {
        // NULL, or a value the engine could not turn into text, which reads as empty text.
        if (isNull(column)) return std::nullopt;
        return std::string_view();
    }
    int size = sqlite3_column_bytes(statement_, column);
    return std::string_view(reinterpret_cast<const char*>(chars), size > 0 ? static_cast<std::size_t>(size) : 0);
}

std::optional<double> RowReader::real() {
    int column = column_++;
    double value = sqlite3_column_double(statement_, column);
    if (value == 0 && isNull(column)) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> RowReader::integer() {
    int column = column_++;
    auto value = static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
    if (value == 0 && isNull(column)) return std::nullopt;
    return value;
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
    std::optional<std::string_view> view = text(column_++);
    if (!view || view->empty()) return std::nullopt;
    return UUID::parse(*view);
}

namespace {
// Bytes 4 to 7 of every id that stands for a row: version 0, and a mark. Bytes 0 to 3 tell the
// table, the last 8 the row's number.
constexpr std::array<std::uint8_t, 4> standInMark{0, 0, 0, 1};

std::uint32_t tableTag(std::string_view table) {
    std::uint32_t hash = 2166136261u;
    for (char c : table) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return hash;
}
} // namespace

UUID RowReader::idStandingFor(std::string_view table, std::int64_t rowID) {
    UUID id;
    const std::uint32_t tag = tableTag(table);
    for (std::size_t i = 0; i < 4; ++i) id.bytes[3 - i] = static_cast<std::uint8_t>(tag >> (8 * i));
    std::copy(standInMark.begin(), standInMark.end(), id.bytes.begin() + 4);
    auto row = static_cast<std::uint64_t>(rowID);
    for (std::size_t i = 0; i < 8; ++i) id.bytes[15 - i] = static_cast<std::uint8_t>(row >> (8 * i));
    return id;
}

bool RowReader::standsForARow(const UUID& id) { return std::equal(standInMark.begin(), standInMark.end(), id.bytes.begin() + 4); }

std::optional<std::int64_t> RowReader::rowStoodForBy(std::string_view table, const UUID& id) {
    if (!standsForARow(id)) return std::nullopt;
    std::uint64_t row = 0;
    for (std::size_t i = 8; i < 16; ++i) row = (row << 8) | id.bytes[i];
    if (idStandingFor(table, static_cast<std::int64_t>(row)) != id) return std::nullopt;
    return static_cast<std::int64_t>(row);
}

std::optional<std::string> RowReader::bytes() {
    int column = column_++;
    if (isNull(column)) return std::nullopt;
    const void* data = sqlite3_column_blob(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    if (!data || size <= 0) return std::string();
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace orvane

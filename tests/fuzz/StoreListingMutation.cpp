#include "ReaderProperties.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <vector>

namespace orvane::fuzz {

namespace {

struct Listing {
    sqlite3_int64 row = 0;
    std::string name;
};

// What one change of a listing sets one column to, as SQL over the listing's own columns: a
// flipped bit in its type or name (the case of a letter, a text stored as bytes), another
// listing's name, table or statement, or nothing at all.
std::string changedColumn(const std::vector<Listing>& listings, std::mt19937& random, std::string& column) {
    auto pick = [&](std::size_t below) { return std::size_t(random() % below); };
    static const char* const columns[] = {"type", "type", "name", "tbl_name", "sql"};
    column = columns[pick(std::size(columns))];
    const Listing& other = listings[pick(listings.size())];
    const std::string otherRow = std::to_string(other.row);
    const std::string at = std::to_string(1 + pick(8));
    const std::string changes[] = {
        "CAST(" + column + " AS BLOB)",
        "upper(" + column + ")",
        "upper(substr(" + column + ", 1, 1)) || substr(" + column + ", 2)",
        // One letter's case, where the text has one there.
        "substr(" + column + ", 1, " + at + " - 1) || char((unicode(substr(" + column + ", " + at + ", 1)) | 32) - (unicode(substr(" +
            column + ", " + at + ", 1)) & 32)) || substr(" + column + ", " + at + " + 1)",
        "(SELECT " + column + " FROM sqlite_master WHERE rowid = " + otherRow + ")",
        "(SELECT name FROM sqlite_master WHERE rowid = " + otherRow + ")",
        "'index'",
        "'table'",
        "NULL",
    };
    return changes[pick(std::size(changes))];
}

} // namespace

std::string withAListingChanged(std::string_view bytes, std::mt19937& random) {
    const std::string unchanged(bytes);
    // The header's two bytes that say "write-ahead log" would keep the engine from reading the
    // file from memory: read as a plain file, and given back as they were.
    constexpr std::size_t journalBytes = 18;
    if (bytes.size() < 100) return unchanged;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return unchanged;
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> database(raw, sqlite3_close);
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (!copy) return unchanged;
    std::memcpy(copy, bytes.data(), bytes.size());
    copy[journalBytes] = copy[journalBytes + 1] = 1;
    if (sqlite3_deserialize(raw, "main", copy, sqlite3_int64(bytes.size()), sqlite3_int64(bytes.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        return unchanged;
    // Listings are changed as the file holds them, however the engine would read them.
    if (sqlite3_exec(raw, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr) != SQLITE_OK) return unchanged;

    std::vector<Listing> listings;
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(raw, "SELECT rowid, name FROM sqlite_master", -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return unchanged;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            listings.push_back({sqlite3_column_int64(statement, 0), name ? name : ""});
        }
        sqlite3_finalize(statement);
    }
    if (listings.empty()) return unchanged;
    const Listing& changed = listings[random() % listings.size()];
    std::string column;
    const std::string value = changedColumn(listings, random, column);
    const std::string update = "UPDATE sqlite_master SET " + column + " = " + value + " WHERE rowid = " + std::to_string(changed.row);
    if (sqlite3_exec(raw, update.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return unchanged;

    sqlite3_int64 size = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> out(sqlite3_serialize(raw, "main", &size, 0), sqlite3_free);
    if (!out || size < 100) return unchanged;
    std::string result(reinterpret_cast<const char*>(out.get()), std::size_t(size));
    result[journalBytes] = bytes[journalBytes];
    result[journalBytes + 1] = bytes[journalBytes + 1];
    return result;
}

} // namespace orvane::fuzz

#include "persistence/store/RowReader.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace row_reading_test {

using namespace orvane;
using namespace std::string_literals;

namespace {

// What each kind of read gives for one stored value.
struct Case {
    const char* literal; // as SQL writes it
    std::optional<std::string> string;
    std::optional<double> real;
    std::optional<std::int64_t> integer;
    std::optional<std::string> bytes;
};

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

} // namespace

// A NULL reads as none in every form; every other value reads, converted as the storage engine
// converts it, and a zero or an empty text is a value, not a missing one.
TEST(RowReading, EveryStorageClassReadsAsTheEngineConvertsIt) {
    const Case cases[] = {
        {"NULL", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"''", "", 0.0, 0, ""},
        {"0", "0", 0.0, 0, "0"},
        {"0.0", "0.0", 0.0, 0, "0.0"},
        {"-2.5", "-2.5", -2.5, -2, "-2.5"},
        {"9223372036854775807", "9223372036854775807", 9223372036854775807.0, int64Max, "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808", -9223372036854775808.0, int64Min, "-9223372036854775808"},
        {"1.7976931348623157e308", "1.79769313486232e+308", 1.7976931348623157e308, int64Max, "1.79769313486232e+308"},
        {"-1e999", "-Inf", std::nullopt, int64Min, "-Inf"},
        {"'12abc'", "12abc", 12.0, 12, "12abc"},
        {"'Forêt 森 ✓'", "Forêt 森 ✓", 0.0, 0, "Forêt 森 ✓"},
        {"X''", "", 0.0, 0, ""},
        {"X'00FF41'", "\0\xFF" "A"s, 0.0, 0, "\0\xFF" "A"s},
    };
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        sqlite3_stmt* raw = nullptr;
        std::string sql = std::string("SELECT 42, ") + c.literal;
        ASSERT_EQ(sqlite3_prepare_v2(db.getHandle(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
        ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
        // A fresh reader for each form, as each entity reads a column once.
        EXPECT_EQ(RowReader(raw, 1).rowID(), 42);
        EXPECT_EQ(RowReader(raw, 1).string(), c.string);
        EXPECT_EQ(RowReader(raw, 1).real(), c.real);
        EXPECT_EQ(RowReader(raw, 1).integer(), c.integer);
        EXPECT_EQ(RowReader(raw, 1).bytes(), c.bytes);
        EXPECT_EQ(RowReader(raw, 1).boolean(), c.integer ? std::optional<bool>(*c.integer != 0) : std::nullopt);
        auto date = RowReader(raw, 1).date();
        EXPECT_EQ(date ? std::optional<double>(date->secondsSinceReferenceDate) : std::nullopt, c.real);
        EXPECT_FALSE(RowReader(raw, 1).uuid()); // none of these is an id
    }
}

// Ids read in either letter case; anything else in an id column reads as no id.
TEST(RowReading, IdsReadInEitherCaseAndNothingElseReadsAsOne) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    sqlite3_stmt* raw = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.getHandle(),
                                 "SELECT 1, '0a2b3c4d-0000-4000-8000-0000000000f0', '0A2B3C4D-0000-4000-8000-0000000000F0', "
                                 "NULL, '', ' 0A2B3C4D-0000-4000-8000-0000000000F0', 12, X'0A2B'",
                                 -1, &raw, nullptr),
              SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
    RowReader reader(raw, 1);
    const UUID id = UUID::fromString("0A2B3C4D-0000-4000-8000-0000000000F0");
    EXPECT_EQ(reader.uuid(), id);
    EXPECT_EQ(reader.uuid(), id);
    for (int rest = 0; rest < 5; ++rest) EXPECT_FALSE(reader.uuid()) << rest;
}

} // namespace row_reading_test

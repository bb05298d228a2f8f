/*
 * Feeds text to a line reader in chunks and checks that each append returns just the lines that
 * chunk completed, without their newlines, while an unfinished tail waits for later calls.
 */
#include "platform/web/LineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orvane::platform::web::LineReader;
using Lines = std::vector<std::string>;

TEST(LineReader, SplitsLinesAcrossReads) {
    LineReader reader(16);
    EXPECT_EQ(reader.append("{\"a\":1}\n{\"b\""), (Lines{"{\"a\":1}"}));
    EXPECT_EQ(reader.append(":2}"), Lines{});
    // The first newline ends the line begun two calls earlier; the second ends an empty line,
    // which is returned and not skipped.
    EXPECT_EQ(reader.append("\n\n"), (Lines{"{\"b\":2}", ""}));
}

TEST(LineReader, DropsALineOverTheCapWholeAndKeepsTheNext) {
    LineReader reader(8);
    EXPECT_EQ(reader.append("12345678\n"), (Lines{"12345678"}));   // at the cap: kept
    EXPECT_EQ(reader.append("123456"), Lines{});
    EXPECT_EQ(reader.append("789"), Lines{});                      // over it, in pieces
    EXPECT_EQ(reader.append(std::string(100000, 'x')), Lines{});
    // "tail" still belongs to the line that passed 8 characters at "789", so its newline only ends
    // the dropping.
    EXPECT_EQ(reader.append("tail\nnext\n"), (Lines{"next"}));
}

/*
 * Pins how YouTube links are read into a video id, a list id and a start time, and how they are
 * written back. Parsing is all or nothing: a text yields a usable link or no value. The tests go
 * from whole links through the start time's own grammar to the canonical address, which has to
 * parse back to the same link.
 */
#include "model/sound/YouTubeLink.h"

#include <gtest/gtest.h>

namespace you_tube_link_test {

using namespace orvane;

namespace {
const std::string V = "dQw4w9WgXcQ";                          // 11 id characters
const std::string L = "PLx0sYbCqOb8TBPRdmBHs5Iftvv9TPboYG";   // 34 id characters
} // namespace

// Scheme and host ignore case while the path does not. The first v wins, /playlist ignores v, and
// a v that is present but malformed refuses the link even if a good list follows. A list id has 2
// to 128 characters. Host names are matched whole, so a known name used as the front of another
// domain is refused.
TEST(YouTubeLinkParse, AcceptedAndRefusedLinks) {
    struct Case {
        std::string text;
        // No value means the text is refused; a link whose first member is empty is an accepted
        // playlist without a video.
        std::optional<YouTubeLink> link;
    };
    // In the first row 1h2m3s is 3600 + 120 + 3 = 3723 seconds.
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=" + V + "&list=" + L + "&t=1h2m3s", YouTubeLink{V, L, 3723}},
        {"HTTPS://WWW.YOUTUBE.COM/watch?v=" + V, YouTubeLink{V, std::nullopt, 0}},
        {"  \n http://youtube.com/watch?v=" + V + " \t", YouTubeLink{V, std::nullopt, 0}},
        {"https://m.youtube.com/watch?feature=share&v=" + V, YouTubeLink{V, std::nullopt, 0}},
        {"https://music.youtube.com/watch?v=" + V + "&v=AAAAAAAAAAA", YouTubeLink{V, std::nullopt, 0}},
        {"https://www.youtube.com//watch/?v=" + V, YouTubeLink{V, std::nullopt, 0}},
        {"https://www.youtube.com/Watch?v=" + V, std::nullopt},
        {"https://youtu.be/" + V + "?list=" + L + "&t=90", YouTubeLink{V, L, 90}},
        {"https://www.youtu.be/" + V, YouTubeLink{V, std::nullopt, 0}},
        {"https://youtu.be/" + V + "/extra", std::nullopt},
        {"https://youtu.be/", std::nullopt},
        {"https://www.youtube.com/shorts/" + V, YouTubeLink{V, std::nullopt, 0}},
        {"https://www.youtube.com/live/" + V + "?t=30", YouTubeLink{V, std::nullopt, 30}},
        {"https://www.youtube.com/embed/" + V, YouTubeLink{V, std::nullopt, 0}},
        {"https://www.youtube.com/embed/" + V + "/more", std::nullopt},
        {"https://www.youtube.com/playlist?list=" + L + "&v=" + V, YouTubeLink{std::nullopt, L, 0}},
        {"https://www.youtube.com/watch?list=" + L, YouTubeLink{std::nullopt, L, 0}},
        {"https://www.youtube.com/watch", std::nullopt},
        {"https://www.youtube.com/watch?v=", std::nullopt},
        {"https://www.youtube.com/watch?v=dQw4w9WgXc&list=" + L, std::nullopt},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQQ", std::nullopt},
        {"https://www.youtube.com/watch?v=dQw4w9Wg.cQ", std::nullopt},
        {"https://www.youtube.com/watch?v=dQw4w9Wg%C3%A9Q", std::nullopt},
        {"https://www.youtube.com/playlist?list=P", std::nullopt},
        {"https://www.youtube.com/playlist?list=PL", YouTubeLink{std::nullopt, "PL", 0}},
        {"https://www.youtube.com/playlist?list=" + std::string(128, 'a'), YouTubeLink{std::nullopt, std::string(128, 'a'), 0}},
        {"https://www.youtube.com/playlist?list=" + std::string(129, 'a'), std::nullopt},
        {"www.youtube.com/watch?v=" + V, std::nullopt},
        {"ftp://www.youtube.com/watch?v=" + V, std::nullopt},
        {"https://user@www.youtube.com/watch?v=" + V, std::nullopt},
        {"https://user:pw@www.youtube.com/watch?v=" + V, std::nullopt},
        {"https://www.youtube.com:443/watch?v=" + V, std::nullopt},
        {"https://gaming.youtube.com/watch?v=" + V, std::nullopt},
        {"https://www.youtube.com.evil.example/watch?v=" + V, std::nullopt},
        {"https://www.youtube.com/watch?v=" + V + " extra", std::nullopt},
        {"https://www.youtube.com/watch?v=" + V + "#t=40", YouTubeLink{V, std::nullopt, 0}},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(YouTubeLink::parse(c.text), c.link) << c.text;
}

TEST(YouTubeLinkParse, LengthCapCountsCharactersAfterTrimming) {
    // base has 46 characters, so 2002 letters fill it up to 2048. They sit in x, which the parser
    // ignores, so only the length can decide.
    std::string base = "https://www.youtube.com/watch?v=" + V + "&x=";
    std::string at2048 = base + std::string(2048 - base.size(), 'a');
    EXPECT_TRUE(YouTubeLink::parse("  " + at2048 + "\n"));
    EXPECT_FALSE(YouTubeLink::parse(at2048 + "a"));
}

TEST(YouTubeLinkParse, StartItems) {
    // A refused link gives -1, which keeps it apart from an accepted link that starts at 0.
    auto start = [](const std::string& query) {
        auto link = YouTubeLink::parse("https://youtu.be/" + V + "?" + query);
        return link ? link->startSeconds : -1;
    };
    EXPECT_EQ(start("start=45"), 45);
    EXPECT_EQ(start("t=10&start=45"), 10);
    EXPECT_EQ(start("t=&start=45"), 0);     // an empty t is still t
    EXPECT_EQ(start("t&start=45"), 45);     // a t without "=" is missing
    EXPECT_EQ(start("x=1"), 0);
}

// Results are held between 0 and 604800 seconds, which is seven days: 200h is 720000 and is cut to
// that. 99999999999 fits 64 bits and is cut as well, while a number too large for 64 bits counts
// as 0. In 1m30 the digits without a unit are dropped, leaving 60, but a blank or an unknown
// letter gives 0 for the whole text.
TEST(YouTubeLinkStartTime, Table) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"90", 90},      {"+90", 90},         {"-5", 0},        {"2M", 120},          {"1h2m3s", 3723},
        {"1m30", 60},    {"1h 30m", 0},       {"30x", 0},       {"m", 0},             {"1.5", 0},
        {"200h", 604800}, {"99999999999", 604800}, {"", 0},     {"604800", 604800},   {"604801", 604800},
        {"99999999999999999999", 0},          {"99999999999999999999s", 0},         {"9999999h9999999h", 604800},
        {"-9223372036854775808", 0},          {"+", 0},         {"0s", 0},
    };
    for (const auto& [text, seconds] : cases) EXPECT_EQ(YouTubeLink::parseStartTime(text), seconds) << text;
}

// A start of 0 is left out of the address. A link without a video uses /playlist, and its start of
// 5 must survive the round trip too.
TEST(YouTubeLinkWatchURL, CanonicalForms) {
    EXPECT_EQ((YouTubeLink{V, L, 90}.watchURL()), "https://www.youtube.com/watch?v=" + V + "&list=" + L + "&t=90");
    EXPECT_EQ((YouTubeLink{V, std::nullopt, 0}.watchURL()), "https://www.youtube.com/watch?v=" + V);
    EXPECT_EQ((YouTubeLink{std::nullopt, L, 0}.watchURL()), "https://www.youtube.com/playlist?list=" + L);
    // The canonical text parses back to the same link.
    for (const YouTubeLink& link : {YouTubeLink{V, L, 90}, YouTubeLink{std::nullopt, L, 5}})
        EXPECT_EQ(YouTubeLink::parse(link.watchURL()), link);
}

TEST(YouTubeLinkVideoID, Rule) {
    EXPECT_TRUE(YouTubeLink::isValidVideoID("a-_0123456Z"));
    // The last id is nine letters plus a two-byte character, 11 bytes in all, so the length alone
    // would let it through; the character set refuses it.
    for (const char* id : {"", "abcdefghij", "abcdefghijkl", "abcdefghij.", "abcdefghi\xC3\xA9"})
        EXPECT_FALSE(YouTubeLink::isValidVideoID(id)) << id;
}

} // namespace you_tube_link_test

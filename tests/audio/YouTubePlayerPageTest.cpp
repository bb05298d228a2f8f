/*
 * Checks how the YouTube player turns links, saved positions and page messages into values, by
 * calling its static functions without starting a web view. A link and an optional position become
 * a page configuration, whose JSON is written into the page's text. Messages from a page come back
 * as events and have to carry the token that page was given. The remaining tests cover reading
 * saved positions, choosing error sentences and building the address that opens on YouTube itself.
 */
#include "audio/YouTubeEmbeddedPlayer.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orvane::you_tube_player_page_test {
namespace {

// Serves both as the token written into page configurations and as the one that parseMessage
// expects, so a message built with it counts as coming from our own page.
const std::string token = "0F1E2D3C-4B5A-4978-8A9B-ACBDCEDFE0F1";
constexpr char video[] = "dQw4w9WgXcQ";
constexpr char otherVideo[] = "9bZkp7q19f0";
constexpr char list[] = "PLFgquLnL59alCl_2TQvOiD5Vgm1hCaGSI";

YouTubeLink watch(int start = 0) { return YouTubeLink{video, std::nullopt, start}; }

// Reads the script's JSON back, so that a test compares values and does not depend on how
// characters were escaped. The dereference requires scriptJSON to have given a result.
Json configOf(const YouTubePageConfiguration& config) { return platform::json::parse(*config.scriptJSON()); }

// Levels from 0 to 1 become whole percents, with halves rounded up: 0.125 is 12.5 percent and
// gives 13, while 0.994 gives 99. Finite levels outside the range are held to 0 or 100. Infinity
// gives 0, not 100, so values that are not finite have to be sorted out before the range is
// applied.
TEST(YouTubePlayerPage, VolumePercent) {
    struct Case {
        double level;
        int percent;
    };
    for (auto c : {Case{0.125, 13}, Case{0.994, 99}, Case{1.7, 100}, Case{-0.2, 0}, Case{0.5, 50}, Case{1, 100},
                   Case{std::nan(""), 0}, Case{std::numeric_limits<double>::infinity(), 0}})
        EXPECT_EQ(YouTubeEmbeddedPlayer::volumePercent(c.level), c.percent) << c.level;
}

TEST(YouTubePlayerPage, WhereANewPageOpens) {
    // Opens at level 0.4, which is the 40 that ends the expected configuration below. The
    // dereference means that this helper only suits links that are accepted.
    auto open = [](const YouTubeLink& link, std::optional<YouTubeProgress> progress) {
        return *YouTubeEmbeddedPlayer::pageConfiguration(link, progress, 0.4, token);
    };
    // Without a position: the link's video from its own start.
    auto plain = open(watch(90), std::nullopt);
    EXPECT_EQ(plain, (YouTubePageConfiguration{token, "https://orvane.invalid", video, "", 0, 90, 40}));

    // A position that ended or is live is not resumed.
    for (auto unusable : {YouTubeProgress{otherVideo, 3, 200, false, true}, YouTubeProgress{otherVideo, 3, 200, true, false}}) {
        // Nothing of the unusable position may leak through: neither its other video, nor index 3,
        // nor second 200. The link's own start of 90 applies again.
        auto c = open(YouTubeLink{video, std::string(list), 90}, unusable);
        EXPECT_EQ(c.video, video);
        EXPECT_EQ(c.index, 0);
        EXPECT_EQ(c.seconds, 90);
    }

    // A position with an invalid video resumes the link's video at its seconds and index.
    auto repaired = open(YouTubeLink{video, std::string(list), 0}, YouTubeProgress{"not a video", 4, 61.9, false, false});
    EXPECT_EQ(repaired.video, video);
    EXPECT_EQ(repaired.index, 4);
    // Part seconds are cut off, not rounded, so 61.9 opens at 61.
    EXPECT_EQ(repaired.seconds, 61);

    // Seconds that are negative or not finite open at 0; huge ones are held to what YouTube reads.
    for (double bad : {-5.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(open(watch(), YouTubeProgress{video, 0, bad, false, false}).seconds, 0) << bad;
    // A huge finite number is held to the largest 32-bit signed value, whereas infinity above
    // gives 0. The limit has to be applied while the value is still a double, because converting
    // an out-of-range double to an integer is undefined.
    EXPECT_EQ(open(watch(), YouTubeProgress{video, 0, 1e300, false, false}).seconds, 2147483647);

    // A playlist without a video names no video and opens at index 0, which the page leaves out.
    auto playlist = open(YouTubeLink{std::nullopt, std::string(list), 0}, std::nullopt);
    Json json = configOf(playlist);
    // The missing video is written as an empty string, so the key is still there for the page's
    // script to read.
    EXPECT_EQ(json["video"], "");
    EXPECT_EQ(json["list"], list);
    EXPECT_EQ(json["index"], 0);
    // Looks for the script line itself, since no script runs here. Index 0 counts as false in
    // JavaScript, so the condition skips it.
    EXPECT_NE(YouTubeEmbeddedPlayer::pageText(*playlist.scriptJSON()).find("if (config.index) vars.index = config.index;"),
              std::string::npos);
}

TEST(YouTubePlayerPage, LinksYouTubeCouldNotHaveGivenAreNotWrittenIntoThePage) {
    // The first video has the usual 11 characters, so only a check of the characters themselves
    // can turn it down. The playlists fail for their characters, for being one longer than 128,
    // and for being empty; the last link names nothing to play.
    for (YouTubeLink bad : {YouTubeLink{"dQw4w9WgXc<", std::nullopt, 0}, YouTubeLink{std::nullopt, "PL</script>", 0},
                            YouTubeLink{std::nullopt, std::string(129, 'a'), 0}, YouTubeLink{std::nullopt, "", 0},
                            YouTubeLink{std::nullopt, std::nullopt, 0}})
        EXPECT_FALSE(YouTubeEmbeddedPlayer::pageConfiguration(bad, std::nullopt, 1, token));
    // The shortest and longest playlist names that pass: 1 and 128 characters.
    EXPECT_TRUE(YouTubeEmbeddedPlayer::pageConfiguration(YouTubeLink{std::nullopt, "L", 0}, std::nullopt, 1, token));
    EXPECT_TRUE(YouTubeEmbeddedPlayer::pageConfiguration(YouTubeLink{std::nullopt, std::string(128, '_'), 0}, std::nullopt, 1, token));
}

TEST(YouTubePlayerPage, NoTextInTheConfigurationCanEndItsScript) {
    // Filled in directly, without pageConfiguration and its checks, so the escaping in scriptJSON
    // has to hold by itself. U+2028 and U+2029 are included because JavaScript treats them as line
    // ends.
    YouTubePageConfiguration hostile{"</script><script>alert(1)</script>", "a & b > c", "\u2028", "\u2029<!--", 0, 0, 0};
    std::string json = *hostile.scriptJSON();
    for (std::string raw : {"<", ">", "&", "\u2028", "\u2029"}) EXPECT_EQ(json.find(raw), std::string::npos) << raw;
    // The escapes read back as the same texts.
    Json back = platform::json::parse(json);
    EXPECT_EQ(back["token"], hostile.token);
    EXPECT_EQ(back["origin"], hostile.origin);
    EXPECT_EQ(back["video"], hostile.video);
    EXPECT_EQ(back["list"], hostile.list);

    std::string page = YouTubeEmbeddedPlayer::pageText(json);
    // The JSON goes into the page unchanged, so pageText relies on scriptJSON having done the
    // escaping.
    EXPECT_NE(page.find("const config = " + json + ";"), std::string::npos);
    // The hostile token holds two closing tags, so unescaped it would raise the count from 2 to 4.
    std::size_t scriptEnds = 0;
    for (auto at = page.find("</script>"); at != std::string::npos; at = page.find("</script>", at + 1)) ++scriptEnds;
    EXPECT_EQ(scriptEnds, 2u);   // the page's own two scripts
    EXPECT_NE(page.find("<script src=\"https://www.youtube.com/iframe_api\""), std::string::npos);
    EXPECT_NE(page.find("host: 'https://www.youtube-nocookie.com'"), std::string::npos);
}

// An event needs the matching token, a known name and usable fields. Numbers are checked before
// they become a state: 18446744073709551615 would turn into -1, the unstarted state, if it were
// simply cast to a signed integer, and the text "1" is not taken for the number 1.
TEST(YouTubePlayerPage, Messages) {
    auto parse = [](Json body) { return YouTubeEmbeddedPlayer::parseMessage(body, token); };
    // Puts the expected token into a body, so that a dropped message is dropped for its other
    // fields.
    auto with = [](Json body) {
        body["token"] = token;
        return body;
    };
    EXPECT_EQ(parse(with({{"event", "ready"}})), YouTubePlayerEvent::ready());
    EXPECT_EQ(parse(with({{"event", "state"}, {"state", 1}})), YouTubePlayerEvent::changed(YouTubePlayerState::playing));
    EXPECT_EQ(parse(with({{"event", "state"}, {"state", -1}})), YouTubePlayerEvent::changed(YouTubePlayerState::unstarted));
    // A whole number that arrives as a floating-point value is still a state.
    EXPECT_EQ(parse(with({{"event", "state"}, {"state", 2.0}})), YouTubePlayerEvent::changed(YouTubePlayerState::paused));
    // Index, live and ended are absent from the message and come out as 0, false and false.
    EXPECT_EQ(parse(with({{"event", "progress"}, {"video", video}, {"seconds", 12.5}})),
              YouTubePlayerEvent::reported(YouTubeProgress{video, 0, 12.5, false, false}));
    EXPECT_EQ(parse(with({{"event", "error"}, {"code", 150}}))->kind, YouTubePlayerEvent::Kind::failed);

    // Dropped: a wrong or missing token, no token of ours, an event we do not know or none, a
    // state without a case (4), out of range or missing, and a progress without a video.
    for (Json dropped : {Json{{"event", "ready"}, {"token", "other"}}, Json{{"event", "ready"}},
                         with({{"event", "seek"}}), with({}), with({{"event", "state"}, {"state", 4}}),
                         with({{"event", "state"}}), with({{"event", "state"}, {"state", "1"}}),
                         with({{"event", "state"}, {"state", 1e300}}), with({{"event", "state"}, {"state", 18446744073709551615u}}),
                         with({{"event", "progress"}, {"video", ""}, {"seconds", 3}}), Json::array({"ready"})})
        EXPECT_FALSE(parse(dropped)) << dropped.dump();
    // While no token is expected, even a well-formed message is dropped.
    EXPECT_FALSE(YouTubeEmbeddedPlayer::parseMessage(with({{"event", "ready"}}), std::nullopt));
}

// Video and seconds are required, and a bad one rejects the whole position; index, live and ended
// fall back to 0 or false.
TEST(YouTubePlayerPage, Positions) {
    auto parse = [](Json value) { return YouTubeEmbeddedPlayer::parseProgress(value); };
    // The number 1 counts as true for ended, while the text "yes" below does not for live.
    EXPECT_EQ(parse({{"video", video}, {"seconds", 7}, {"index", 3}, {"live", true}, {"ended", 1}}),
              (YouTubeProgress{video, 3, 7, true, true}));
    // Index: missing, negative or beyond any whole number gives 0; seconds below 0 give 0.
    EXPECT_EQ(parse({{"video", video}, {"seconds", -4}, {"index", -3}, {"live", "yes"}}), (YouTubeProgress{video, 0, 0, false, false}));
    // Too large an index falls back to 0 and is not held to a maximum, unlike the seconds of a new
    // page. A fraction is cut off, so 2.9 gives 2.
    EXPECT_EQ(parse({{"video", video}, {"seconds", 4}, {"index", 1e300}})->playlistIndex, 0);
    EXPECT_EQ(parse({{"video", video}, {"seconds", 4}, {"index", 2.9}})->playlistIndex, 2);
    for (Json bad : {Json{{"video", ""}, {"seconds", 1}}, Json{{"video", "short"}, {"seconds", 1}}, Json{{"video", video}},
                     Json{{"video", video}, {"seconds", "1"}}, Json{{"video", video}, {"seconds", std::nan("")}}, Json(nullptr)})
        EXPECT_FALSE(parse(bad)) << bad.dump();
}

TEST(YouTubePlayerPage, ErrorSentences) {
    struct Case {
        // Kept as JSON because a code may be a number or a text such as "network". The type
        // matters: 150 has its own sentence, but "150" gets the general one.
        Json code;
        const char* sentence;
    };
    const char* general = "YouTube could not play this link. Try again or open it on YouTube.";
    for (const auto& c : {Case{150, "This video can only be played on YouTube, or it is unavailable. Choose another video or open it on YouTube."},
                          Case{101.0, "This video can only be played on YouTube, or it is unavailable. Choose another video or open it on YouTube."},
                          Case{2, "YouTube did not accept this link. Check it and try again."},
                          Case{5, "This video cannot be played here. Open it on YouTube instead."},
                          Case{100, "This video is unavailable or private. Choose another link."},
                          Case{153, "YouTube rejected the embedded player. Open the video on YouTube instead."},
                          Case{"network", "YouTube could not be reached. Check your connection and try again."},
                          Case{"150", general}, Case{7, general}, Case{1e30, general}, Case{nullptr, general}})
        EXPECT_EQ(YouTubeEmbeddedPlayer::errorText(&c.code), c.sentence) << c.code.dump();
    // No code at all, as opposed to the JSON null in the table, gives the same general sentence.
    EXPECT_EQ(YouTubeEmbeddedPlayer::errorText(nullptr), general);
}

TEST(YouTubePlayerPage, OpeningOnYouTube) {
    auto url = [](std::optional<YouTubeLink> link, std::optional<YouTubeProgress> last) {
        // Stands for an empty result, so that one comparison covers both outcomes.
        return YouTubeEmbeddedPlayer::youTubePageURL(link, last).value_or("none");
    };
    // Before any report: the link's video, without its start time.
    EXPECT_EQ(url(watch(90), std::nullopt), "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    // A live stream: its video, no time.
    EXPECT_EQ(url(watch(90), YouTubeProgress{otherVideo, 0, 3600, true, false}), "https://www.youtube.com/watch?v=9bZkp7q19f0");
    // A playlist at the reported item and whole second.
    EXPECT_EQ(url(YouTubeLink{video, std::string(list), 30}, YouTubeProgress{otherVideo, 2, 42.9, false, false}),
              "https://www.youtube.com/watch?list=PLFgquLnL59alCl_2TQvOiD5Vgm1hCaGSI&v=9bZkp7q19f0&t=42");
    // Only a playlist: its page.
    EXPECT_EQ(url(YouTubeLink{std::nullopt, std::string(list), 0}, std::nullopt),
              "https://www.youtube.com/playlist?list=PLFgquLnL59alCl_2TQvOiD5Vgm1hCaGSI");
    // Without a link there is nothing to open, even though the position names a valid video.
    EXPECT_EQ(url(std::nullopt, YouTubeProgress{video, 0, 1, false, false}), "none");
}

} // namespace
} // namespace orvane::you_tube_player_page_test

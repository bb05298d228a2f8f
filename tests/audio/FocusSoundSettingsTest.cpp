/*
 * Checks how the focus sound settings read from and write to JSON, and how a sound texture is
 * derived from a forest, a species and a tree count. Two policies of reading meet here: the whole
 * record takes absent keys and unknown names but throws on a wrong type, while the YouTube part
 * also repairs its link and drops a bad checkpoint. Levels are clamped both when read and when
 * looked up, so each path has its own checks. The texture tests pin exact numbers, because the
 * same forest must keep the same sound.
 */
#include "model/sound/FocusSoundSettings.h"
#include "audio/FocusSoundTexture.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <limits>

namespace focus_sound_settings_test {

using namespace orvane;
using platform::json::DecodingError;
using platform::json::parse;

namespace {
// The canonical form of a video link. It serves as the expected result of a repair and as a valid
// link, so that checkpoint tests fail only because of the checkpoint.
const std::string kWatch = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
// A complete checkpoint with all five keys. It is read once under a bad link and once under a good
// one, so only the link can explain the different results.
const char* kProgress = R"({"videoID":"dQw4w9WgXcQ","playlistIndex":2,"seconds":61.5,"isLive":false,"ended":false})";

FocusSoundSettings read(const std::string& text) { return FocusSoundSettings::fromJSON(parse(text)); }
} // namespace

TEST(FocusSoundSettingsJSON, LenientReadingTable) {
    EXPECT_EQ(read("{}"), FocusSoundSettings{});
    // An explicit null counts as an absent key, for plain values and nested records alike.
    EXPECT_EQ(read(R"({"isEnabled":null,"noiseKind":null,"youtube":null,"spotify":null})"), FocusSoundSettings{});

    // Unknown strings do not throw: "rain" falls back to forest, and "YouTube" falls back to noise
    // because of its capitals. Levels are clamped to 0 through 1, so 1.7 becomes 1 and -0.2
    // becomes 0.
    FocusSoundSettings s = read(R"({"isEnabled":true,"noiseKind":"rain","source":"YouTube","levelsByOutput":{"a":1.7,"b":-0.2,"c":0.25}})");
    EXPECT_TRUE(s.isEnabled);
    EXPECT_EQ(s.noiseKind, FocusSoundKind::forest);
    EXPECT_EQ(s.source, FocusSoundSource::noise);
    EXPECT_EQ(s.levelsByOutput, (std::map<std::string, double>{{"a", 1}, {"b", 0}, {"c", 0.25}}));

    // The playlist "x" is kept as written; reading does not check that it is a link.
    s = read(R"({"noiseKind":"brown","source":"spotify","spotify":{"playlist":"x","hasConsented":true}})");
    EXPECT_EQ(s.noiseKind, FocusSoundKind::brown);
    EXPECT_EQ(s.source, FocusSoundSource::spotify);
    EXPECT_EQ(s.spotify, (SpotifySoundSettings{"x", true}));
}

TEST(FocusSoundSettingsJSON, WrongTypesFailTheWholeRecord) {
    // An unknown name is tolerated, but a value of another type is not. The Spotify record without
    // hasConsented also throws, though an empty YouTube record reads as defaults, and a null level
    // inside a map throws although a null key of the whole record does not.
    for (const char* text : {R"({"isEnabled":"true"})", R"({"noiseKind":3})", R"({"levelsByOutput":{"a":"loud"}})",
                             R"({"levelsByOutput":[1]})", R"({"source":false})", R"({"youtube":"link"})",
                             R"({"spotify":{"playlist":"x"}})", R"({"youtube":{"hasConsented":"yes"}})",
                             R"({"youtube":{"link":5}})", R"({"youtube":{"levelsByOutput":{"a":null}}})"})
        EXPECT_THROW(read(text), DecodingError) << text;
}

TEST(FocusSoundSettingsJSON, WritesAllSevenKeysAndReadsBack) {
    FocusSoundSettings s;
    Json bare = s.toJSON();
    std::vector<std::string> keys;
    for (auto it = bare.begin(); it != bare.end(); ++it) keys.push_back(it.key());
    // The list is compared in iteration order and is not alphabetical, so the order in which
    // toJSON writes the keys is part of the check.
    EXPECT_EQ(keys, (std::vector<std::string>{"isEnabled", "hasAcknowledgedSetup", "noiseKind", "levelsByOutput", "source",
                                              "youtube", "spotify"}));
    // A missing checkpoint is left out rather than written as null, while an empty level map still
    // appears as an object.
    EXPECT_FALSE(bare["youtube"].contains("progress"));
    EXPECT_TRUE(bare["youtube"]["levelsByOutput"].is_object());

    s.isEnabled = true;
    s.noiseKind = FocusSoundKind::pink;
    s.levelsByOutput = {{"speakers", 0.5}};
    s.source = FocusSoundSource::youtube;
    // These values are already clean, with a canonical link and levels within 0 to 1. Reading
    // therefore changes nothing, and the comparison with s can hold.
    s.youtube = YouTubeSoundSettings{kWatch, true, {{"speakers", 1}}, YouTubeProgress{"dQw4w9WgXcQ", 3, 12, false, true}};
    s.spotify = SpotifySoundSettings{"https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M", true};
    Json full = s.toJSON();
    EXPECT_EQ(full["youtube"]["progress"].size(), 5u);
    EXPECT_EQ(FocusSoundSettings::fromJSON(full), s);
}

TEST(FocusSoundSettingsLevels, Lookup) {
    FocusSoundSettings s;
    // Set directly, these values bypass the clamping done on reading, so level() has to handle NaN
    // and out-of-range numbers itself.
    s.levelsByOutput = {{"nan", std::numeric_limits<double>::quiet_NaN()}, {"hot", 1.5}, {"neg", -0.3}, {"ok", 0.4}};
    // Noise tells an output without a stored level (nullopt) from one stored as silent (0).
    EXPECT_EQ(s.level("missing"), std::nullopt);
    EXPECT_EQ(s.level("nan"), 0);
    EXPECT_EQ(s.level("hot"), 1);
    EXPECT_EQ(s.level("ok"), 0.4);

    YouTubeSoundSettings y;
    y.levelsByOutput = s.levelsByOutput;
    // YouTube has no such distinction: no output, or an unknown one, gives 0.
    EXPECT_EQ(y.level(std::nullopt), 0);
    EXPECT_EQ(y.level("missing"), 0);
    EXPECT_EQ(y.level("hot"), 1);
    EXPECT_EQ(y.level("neg"), 0);
    EXPECT_EQ(y.level("nan"), 0);
    EXPECT_EQ(y.level("ok"), 0.4);
}

TEST(YouTubeSoundSettingsJSON, RepairsRatherThanRefuses) {
    auto youtube = [](const std::string& text) { return YouTubeSoundSettings::fromJSON(parse(text)); };
    EXPECT_EQ(youtube("{}"), YouTubeSoundSettings{});

    // A link that parses is stored in its canonical form.
    auto s = youtube(R"({"link":"  https://youtu.be/dQw4w9WgXcQ?t=0 ","levelsByOutput":{"a":1.5,"b":-0.2}})");
    // The surrounding spaces and the t=0 parameter are gone, and the short address has become the
    // full watch form.
    EXPECT_EQ(s.link, kWatch);
    EXPECT_EQ(s.levelsByOutput, (std::map<std::string, double>{{"a", 1}, {"b", 0}}));

    // An unparsable link becomes empty and takes a valid checkpoint with it.
    s = youtube(std::string(R"({"link":"https://vimeo.com/1","progress":)") + kProgress + "}");
    EXPECT_EQ(s.link, "");
    EXPECT_EQ(s.progress, std::nullopt);

    // A checkpoint missing a key, or of the wrong shape, is dropped; the rest reads.
    for (const char* progress : {R"({"videoID":"dQw4w9WgXcQ","playlistIndex":0,"seconds":1,"isLive":false})",
                                 R"({"videoID":"dQw4w9WgXcQ","playlistIndex":"0","seconds":1,"isLive":false,"ended":false})",
                                 R"("soon")", R"([])"}) {
        // In turn: the key "ended" is missing, playlistIndex is a string, and the checkpoint is a
        // bare string or an array. The consent flag shows that the rest of the record survives.
        s = youtube(R"({"link":")" + kWatch + R"(","hasConsented":true,"progress":)" + progress + "}");
        EXPECT_EQ(s.progress, std::nullopt) << progress;
        EXPECT_TRUE(s.hasConsented) << progress;
    }

    // A checkpoint that reads is cleaned.
    s = youtube(R"({"link":")" + kWatch +
                R"(","progress":{"videoID":"abc","playlistIndex":-4,"seconds":-2,"isLive":true,"ended":true}})");
    // "abc" is not accepted as a video ID and becomes empty, -4 and -2 rise to 0, and the two
    // flags pass through unchanged.
    EXPECT_EQ(s.progress, (YouTubeProgress{"", 0, 0, true, true}));
    s = youtube(R"({"link":")" + kWatch + R"(","progress":)" + kProgress + "}");
    EXPECT_EQ(s.progress, (YouTubeProgress{"dQw4w9WgXcQ", 2, 61.5, false, false}));
}

TEST(YouTubeProgressCleaning, NonFiniteAndNegativeValues) {
    // Infinity becomes 0, not some largest position.
    YouTubeProgress p{"dQw4w9WgXcQ", -1, std::numeric_limits<double>::infinity(), false, false};
    EXPECT_EQ(p.cleaned(), (YouTubeProgress{"dQw4w9WgXcQ", 0, 0, false, false}));
    // NaN compares false with every number, so a plain test for negative values would let it
    // through.
    p.seconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(p.cleaned().seconds, 0);
}

TEST(FocusSoundTexture, SeedCutoffAndVoices) {
    // The 64-bit FNV-1a hash of "tannewyk:", the forest and the species, worked out apart from
    // the program: a forest must keep its sound from one version to the next.
    struct Known {
        std::int64_t forest;
        const char* species;
        std::uint64_t seed;
        double cutoff;
    };
    const Known known[] = {
        {0, "oak", 0x4ed0705e9eb37bdfull, 732},
        {1, "oak", 0xb7a01070312ff98cull, 753},
        {0, "birch", 0x130d784182b046ecull, 966},
        {-3, "sugi", 0xe687eb7d327c2eeaull, 818},
    };
    for (const auto& k : known) {
        FocusSoundTexture t = FocusSoundTexture::make(k.forest, k.species, 0);
        EXPECT_EQ(t.seed, k.seed) << k.forest << k.species;
        EXPECT_EQ(t.cutoff, k.cutoff) << k.forest << k.species;
    }
    // The tree count takes no part in the seed: 300 trees give the same seed as none.
    EXPECT_EQ(FocusSoundTexture::make(0, "oak", 300).seed, known[0].seed);

    // The table fits one voice plus one for each full 125 trees, held within 1 to 4: 374 gives 1 +
    // 2 = 3 and 375 gives 4. The ends check that a negative count and the largest integer stay in
    // range.
    const std::pair<std::int64_t, int> voices[] = {{0, 1}, {124, 1}, {125, 2}, {374, 3}, {375, 4}, {10000, 4}, {-1, 1},
                                                   {std::numeric_limits<std::int64_t>::max(), 4}};
    for (const auto& [trees, count] : voices) EXPECT_EQ(FocusSoundTexture::make(0, "oak", trees).voiceCount, count) << trees;
    // The cutoff must stay within 600 to 1050 inclusive for negative forest numbers too.
    for (std::int64_t forest = -3; forest < 200; ++forest) {
        double cutoff = FocusSoundTexture::make(forest, "sugi", 0).cutoff;
        EXPECT_GE(cutoff, 600);
        EXPECT_LE(cutoff, 1050);
    }
}

} // namespace focus_sound_settings_test

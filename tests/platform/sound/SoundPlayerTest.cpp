/*
 * Exercises sound file decoding and a mixing player without needing a sound card or real time. The
 * tests build small WAV files in memory, load them by name, ask for playback, and then pull frames
 * by hand from a null output to compare their levels. Pulling stands in for the audio thread,
 * while advancing the manual loop runs the player's timed work, so a stream stops after both have
 * happened. The last test swaps in systems that have no sound server and checks that the player
 * still accepts requests.
 */
#include "platform/foundation/Paths.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/sound/MixingSoundPlayer.h"
#include "platform/sound/NullAudioOutput.h"
#include "platform/sound/NullAudioSystem.h"
#include "platform/sound/PulseAudioSystem.h"
#include "platform/sound/SoundFile.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace orvane::platform;
using namespace orvane::platform::sound;
namespace fs = std::filesystem;

namespace {

// A 16-bit PCM mono WAV file holding `samples`.
std::string wav(const std::vector<float>& samples, int rate = 48000) {
    // WAV numbers are little-endian: shifting by 0, 8, 16 and 24 bits writes 236 as EC 00 00 00
    // whatever the host's byte order.
    auto u32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [](std::string& out, std::uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    };
    std::string out = "RIFF";
    // The RIFF size leaves out its own eight-byte header: 4 bytes of WAVE, 24 of the format chunk
    // and 8 of the data header make 36. With 100 samples of two bytes the field holds 236.
    u32(out, static_cast<std::uint32_t>(36 + samples.size() * 2));
    out += "WAVEfmt ";
    // Sixteen bytes of format follow: PCM, one channel, the rate, bytes per second, bytes per
    // frame and bits per sample. Mono 16-bit makes a frame two bytes, hence the rate times two.
    u32(out, 16);
    u16(out, 1);
    u16(out, 1);
    u32(out, static_cast<std::uint32_t>(rate));
    u32(out, static_cast<std::uint32_t>(rate * 2));
    u16(out, 2);
    u16(out, 16);
    out += "data";
    u32(out, static_cast<std::uint32_t>(samples.size() * 2));
    // 0.25 becomes 8192. Samples must lie within -1 to 1, since a larger one would not fit 16
    // bits; the step through the signed type keeps a negative value's two's complement bits.
    for (float s : samples) u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767))));
    return out;
}

// Every sample within 1e-3 of `level` (16-bit quantisation).
bool allNear(const std::vector<float>& samples, float level) {
    // An empty vector passes too, so this checks levels and not that frames arrived.
    return std::all_of(samples.begin(), samples.end(), [&](float s) { return std::fabs(s - level) < 1e-3f; });
}

// Half-open range: `to` is excluded. The caller must keep from <= to <= v.size(), as nothing is
// checked here.
std::vector<float> slice(const std::vector<float>& v, std::size_t from, std::size_t to) {
    return {v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to)};
}

class PlayerFixture : public ::testing::Test {
protected:
    PlayerFixture() {
        quiet = folder.write("quiet.wav", wav(std::vector<float>(100, 0.25f)));
        loud = folder.write("loud.wav", wav(std::vector<float>(50, 0.9f)));
        // Mono at the rate `wav` writes by default, so one pulled float is one sample of the file
        // and the tests can count frames directly.
        auto out = std::make_unique<NullAudioOutput>(AudioFormat{48000, 1});
        // Taken before the move: the player owns the output from then on, and this pointer is good
        // only while the player lives.
        output = out.get();
        MixingSoundPlayer::Options options;
        options.systemSoundFolder = folder / "theme";
        player = std::make_unique<MixingSoundPlayer>(loop, std::move(out), options);
    }
    orvane::testing::TempDirectory folder;
    fs::path quiet, loud;
    // Declared before the player, so it is destroyed after it; the player is built on this loop.
    ManualRunLoop loop;
    NullAudioOutput* output;
    std::unique_ptr<MixingSoundPlayer> player;
};

} // namespace

TEST(SoundFile, TheProgramsSoundsDecodeToTheOutputFormat) {
    for (const char* name : {"kestrune-completion", "kestrune-gentle-chime", "kestrune-nag-alarm"}) {
        SCOPED_TRACE(name);
        fs::path file = paths::resource(std::string("Resources/Sounds/") + name + ".wav");
        auto native = decodeSoundFile(file, {44100, 1});
        auto stereo = decodeSoundFile(file, {48000, 2});
        ASSERT_TRUE(native && stereo) << file;
        const std::size_t frames = stereo->size() / 2;
        // One second, 44100 frames, should become 48000; the tolerance of one frame allows for
        // rounding at the end.
        EXPECT_NEAR(static_cast<double>(frames), native->size() * 48000.0 / 44100.0, 1.0);
        float peak = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            ASSERT_EQ((*stereo)[2 * f], (*stereo)[2 * f + 1]);  // mono spread to both channels
            peak = std::max(peak, std::fabs((*stereo)[2 * f]));
        }
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 1.0f);
        // Frame 160 at 48 kHz is frame 147 at 44.1 kHz exactly.
        EXPECT_FLOAT_EQ((*stereo)[2 * 160], (*native)[147]);
        EXPECT_LT(std::fabs(native->front()), 0.01f);  // silent at both ends: no click
        EXPECT_LT(std::fabs(native->back()), 0.01f);
    }
}

TEST(SoundFile, FilesThatHoldNoSoundAreRefused) {
    orvane::testing::TempDirectory folder;
    // silent.wav has a well-formed header but no samples, and counts as no sound just like the
    // others.
    for (const fs::path& file : {folder / "missing.wav", folder.write("text.wav", "not a sound"),
                                 folder.write("empty.wav", ""), folder.write("silent.wav", wav({}))})
        EXPECT_EQ(decodeSoundFile(file, {}), std::nullopt) << file;
    EXPECT_EQ(decodeSoundFile(folder.write("ok.wav", wav({0.5f})), {0, 2}), std::nullopt);  // no such format
}

TEST_F(PlayerFixture, PlayingASoundAgainRestartsItInsteadOfOverlapping) {
    ASSERT_TRUE(player->load("quiet", quiet));
    ASSERT_TRUE(player->load("loud", loud));
    EXPECT_TRUE(player->play("quiet"));
    EXPECT_TRUE(allNear(output->pull(40), 0.25f));
    player->play("quiet");
    // Ten frames more than the sound holds, so the pull also shows the silence after its end.
    auto again = output->pull(110);
    EXPECT_TRUE(allNear(slice(again, 0, 100), 0.25f));  // overlapping would give 0.5 for 60 frames
    EXPECT_TRUE(allNear(slice(again, 100, 110), 0.0f));

    // Different sounds mix, and the sum is clipped.
    player->play("quiet");
    player->play("loud");
    auto mixed = output->pull(100);
    // 0.25 + 0.9 is 1.15, held at 1.0 for the 50 frames both sounds last; the quiet one then goes
    // on alone.
    EXPECT_TRUE(allNear(slice(mixed, 0, 50), 1.0f));
    EXPECT_TRUE(allNear(slice(mixed, 50, 100), 0.25f));

    player->play("quiet");
    output->pull(10);
    player->stop("quiet");
    EXPECT_TRUE(allNear(output->pull(20), 0.0f));
}

TEST_F(PlayerFixture, TheStreamRunsOnlyWhileSomethingPlays) {
    ASSERT_TRUE(player->load("quiet", quiet));
    player->play("quiet");
    player->play("quiet");
    EXPECT_EQ(output->startCount(), 1);
    // Asked for but not yet heard by the audio thread: the stream must stay.
    loop.advance(5);
    EXPECT_TRUE(output->isRunning());
    // Takes 60 of the 100 frames; the second play restarted the sound, so it did not add another
    // 100.
    output->pull(60);
    loop.advance(5);
    EXPECT_TRUE(output->isRunning());  // still 40 frames to go
    output->pull(60);
    loop.advance(5);
    EXPECT_FALSE(output->isRunning());
    player->play("quiet");
    EXPECT_EQ(output->startCount(), 2);
    EXPECT_TRUE(allNear(output->pull(100), 0.25f));
}

TEST_F(PlayerFixture, OnlySoundsThatLoadedCanPlayAndAFailedLoadIsTriedAgain) {
    EXPECT_FALSE(player->play("quiet"));
    EXPECT_FALSE(player->load("later", folder / "later.wav"));
    EXPECT_FALSE(player->isLoaded("later"));
    folder.write("later.wav", wav(std::vector<float>(10, 0.5f)));
    EXPECT_TRUE(player->load("later", folder / "later.wav"));
    EXPECT_TRUE(player->play("later"));
    EXPECT_TRUE(allNear(output->pull(10), 0.5f));
    // The refused play of "quiet" did not start the stream.
    EXPECT_EQ(output->startCount(), 1);
}

TEST_F(PlayerFixture, NamedSystemSoundsComeFromTheDesktopThemeOrNotAtAll) {
    // The theme's files are Ogg Vorbis; the reader goes by content, so a WAV stands in.
    folder.write("theme/complete.oga", wav(std::vector<float>(20, 0.5f)));
    EXPECT_TRUE(player->playSystemSound("Glass"));
    EXPECT_TRUE(allNear(output->pull(20), 0.5f));
    EXPECT_FALSE(player->playSystemSound("Tink"));  // message.oga is not installed
    EXPECT_FALSE(player->playSystemSound("Sosumi"));
    EXPECT_TRUE(allNear(output->pull(20), 0.0f));
    EXPECT_EQ(systemSoundFile("Ping", "/nonexistent"), std::nullopt);
}

TEST(AudioSystem, WithoutASoundServerThePlayerStaysSilentAndWorks) {
    ManualRunLoop loop;
    PulseAudioSystem::Options options;
    options.server = "unix:/nonexistent/orvane-test/native";
    // Kept, to connect once a server comes; nothing plays meanwhile.
    auto waiting = PulseAudioSystem::connect(loop, options);
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(waiting->isConnected());
    EXPECT_EQ(waiting->outputDeviceID().get(), "");
    MixingSoundPlayer early(loop, waiting->makeOutput({}));
    orvane::testing::TempDirectory sounds;
    ASSERT_TRUE(early.load("beep", sounds.write("beep.wav", wav({0.5f, 0.5f}))));
    // True although nothing is heard: the result tells that the sound was loaded, not that a
    // stream runs.
    EXPECT_TRUE(early.play("beep"));
    EXPECT_FALSE(early.output().isRunning());

    NullAudioSystem none;
    EXPECT_EQ(none.outputDeviceID().get(), "");
    MixingSoundPlayer player(loop, none.makeOutput({}));
    orvane::testing::TempDirectory folder;
    ASSERT_TRUE(player.load("beep", folder.write("beep.wav", wav({0.5f, 0.5f}))));
    EXPECT_TRUE(player.play("beep"));
    EXPECT_FALSE(player.output().isRunning());
    loop.advance(10);
}

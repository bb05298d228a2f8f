/*
 * Reads the built WAV files with a small chunk parser and checks their format, length, quiet ends
 * and loudness. readWav walks the chunks and uses le for each number, and the test then measures
 * the samples it collected.
 */
#include "ArtFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace orvane::testing {
namespace {

struct Wav {
    int format = 0, channels = 0, sampleRate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Builds a little-endian number from its highest byte down: 44 AC 00 00 gives 0xAC44, which is
// 44100. The caller must keep at + bytes within b.
uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::optional<Wav> readWav(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
    Wav wav;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id = b.substr(at, 4);
        size_t size = le(b, at + 4, 4);
        // A chunk that claims more bytes than the file holds rejects the whole file.
        if (at + 8 + size > b.size()) return std::nullopt;
        if (id == "fmt ") {
            wav.format = static_cast<int>(le(b, at + 8, 2));
            wav.channels = static_cast<int>(le(b, at + 10, 2));
            wav.sampleRate = static_cast<int>(le(b, at + 12, 4));
            wav.bits = static_cast<int>(le(b, at + 22, 2));
            haveFormat = true;
        } else if (id == "data") {
            // Two bytes make one signed sample, so FF FF becomes -1; an odd last byte is dropped.
            for (size_t i = 0; i + 1 < size; i += 2) wav.samples.push_back(static_cast<int16_t>(le(b, at + 8 + i, 2)));
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: 5 bytes of
        // content move at by 14.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat) return std::nullopt;
    return wav;
}

TEST(CompletionSounds, AreShortSoftChimesThatStartAndEndInSilence) {
    for (const char* name : {"kestrune-completion", "kestrune-gentle-chime", "kestrune-nag-alarm"}) {
        SCOPED_TRACE(name);
        auto bytes = readBytes(builtResources() / "Resources/Sounds" / (std::string(name) + ".wav"));
        ASSERT_TRUE(bytes);
        auto wav = readWav(*bytes);
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format, 1);
        EXPECT_EQ(wav->channels, 1);
        EXPECT_EQ(wav->sampleRate, 44100);
        EXPECT_EQ(wav->bits, 16);
        // One sample is one moment in time only because the sound is mono: 22050 samples last 0.5
        // seconds.
        double seconds = static_cast<double>(wav->samples.size()) / 44100;
        EXPECT_GT(seconds, 0.5);
        EXPECT_LT(seconds, 3.0);
        // No click at either end, and loud enough to hear without clipping.
        EXPECT_LE(std::abs(wav->samples.front()), 64);
        EXPECT_LE(std::abs(wav->samples.back()), 64);
        int peak = 0;
        for (int16_t s : wav->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // In whole sample values the peak must lie between 6554 and 29490.
        EXPECT_GT(peak, 32767 * 0.2);
        EXPECT_LT(peak, 32767 * 0.9);
    }
}

} // namespace
} // namespace orvane::testing

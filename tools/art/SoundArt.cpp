/*
 * Builds three chimes as WAV files from short note lists, without any recorded audio. Each entry
 * added to the asset list carries a callback that mixes its notes into samples between -1 and 1
 * and packs those samples into bytes, so no sound is made until the callback runs. The mixer and
 * the encoder share one sample rate, which fixes both the length and the pitch of the result.
 */
#include "art/SoundArt.h"

#include "art/AssetGroups.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane::art {

std::vector<double> synthesiseChime(const std::vector<ChimeNote>& notes, double seconds, double peak) {
    size_t n = static_cast<size_t>(seconds * soundSampleRate);
    std::vector<double> out(n, 0.0);
    // Partials of a soft bell: mostly the fundamental, a little octave and a faint shimmer above.
    struct Partial {
        double ratio, level, decayScale;
    };
    const Partial partials[] = {{1.0, 1.0, 1.0}, {2.0, 0.28, 0.6}, {3.01, 0.09, 0.4}, {4.2, 0.05, 0.3}};
    const double attack = 0.008;
    // A note's amplitude counts only relative to the other notes, since the whole mix is scaled to
    // `peak` afterwards. A note that starts at or after the end adds nothing.
    for (const ChimeNote& note : notes) {
        size_t begin = static_cast<size_t>(note.start * soundSampleRate);
        for (size_t i = begin; i < n; ++i) {
            double t = static_cast<double>(i - begin) / soundSampleRate;
            // Half a cosine lifts the note from 0 through 0.5 at 4 ms to 1 at 8 ms, so it begins
            // without a click.
            double rise = t < attack ? 0.5 - 0.5 * std::cos(M_PI * t / attack) : 1.0;
            double value = 0;
            for (const Partial& p : partials) {
                // Higher partials die sooner: with a note decay of 0.5 s the octave partial decays
                // in 0.3 s.
                double level = p.level * std::exp(-t / (note.decay * p.decayScale));
                value += level * std::sin(2 * M_PI * note.frequency * p.ratio * t);
            }
            out[i] += note.amplitude * rise * value;
        }
    }
    double maxAbs = 0;
    for (double v : out) maxAbs = std::max(maxAbs, std::abs(v));
    // Silence gets a gain of 0 instead of a division by zero.
    double gain = maxAbs > 0 ? peak / maxAbs : 0;
    // A short fade at the end so the sound never stops with a click.
    size_t fade = std::min(n, static_cast<size_t>(0.06 * soundSampleRate));
    // The fade takes about 2646 samples, or all of a shorter sound, so `n - fade` can't wrap below
    // zero.
    for (size_t i = 0; i < n; ++i) {
        out[i] *= gain;
        if (i >= n - fade) out[i] *= 0.5 + 0.5 * std::cos(M_PI * static_cast<double>(i - (n - fade)) / fade);
    }
    return out;
}

std::string encodeWav(const std::vector<double>& samples) {
    std::string bytes;
    // WAV numbers are stored low byte first: 44100, which is 0xAC44, becomes 44 AC 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    bytes += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    u32(36 + dataSize);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(soundSampleRate);
    u32(soundSampleRate * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(dataSize);
    for (double s : samples) {
        long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        // Passing through int16_t keeps negative samples in two's complement, so -1 is written as
        // FF FF.
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return bytes;
}

void addSoundAssets(std::vector<Asset>& out) {
    const std::string folder = "Resources/Sounds/";
    // A completed focus: a rising, unhurried arpeggio that settles on the octave.
    out.push_back({folder + "kestrune-completion.wav", Asset::Kind::sound, 0, 0, [] {
                       return encodeWav(synthesiseChime({{0.00, 659.26, 0.8, 0.55},
                                                         {0.15, 830.61, 0.7, 0.55},
                                                         {0.30, 987.77, 0.7, 0.6},
                                                         {0.46, 1318.51, 0.55, 0.8},
                                                         {0.46, 659.26, 0.25, 0.9}},
                                                        2.2, 0.5));
                   }});
    // The interval chime: one soft bell and a quiet fifth.
    out.push_back({folder + "kestrune-gentle-chime.wav", Asset::Kind::sound, 0, 0, [] {
                       return encodeWav(synthesiseChime({{0.0, 880.0, 1.0, 0.5}, {0.09, 1318.51, 0.35, 0.4}}, 1.4, 0.36));
                   }});
    // The repeated alarm: a clear two-tone call, heard without being harsh.
    out.push_back({folder + "kestrune-nag-alarm.wav", Asset::Kind::sound, 0, 0, [] {
                       return encodeWav(synthesiseChime({{0.00, 1046.50, 1.0, 0.18},
                                                         {0.18, 783.99, 0.9, 0.18},
                                                         {0.40, 1046.50, 1.0, 0.18},
                                                         {0.58, 783.99, 0.9, 0.3}},
                                                        1.2, 0.56));
                   }});
}

} // namespace orvane::art

#pragma once

#include <string>
#include <vector>

namespace orvane::art {

constexpr int soundSampleRate = 44100;

// One note of a chime: sine partials under a soft attack and an exponential fade.
struct ChimeNote {
    double start = 0;      // seconds
    double frequency = 0;  // Hz
    double amplitude = 1;
    double decay = 0.6;    // seconds for the level to fall to 1/e
};

// Mixes the notes into `seconds` of mono sound, peaking at `peak` (0 … 1), silent at both ends.
std::vector<double> synthesiseChime(const std::vector<ChimeNote>& notes, double seconds, double peak);
// A 16-bit PCM mono WAV file at 44.1 kHz.
std::string encodeWav(const std::vector<double>& samples);

} // namespace orvane::art

#pragma once

#include "model/sound/FocusSoundKind.h"

#include <cstdint>

namespace orvane {

// One mono noise source of the focus sound. Every kind draws from the voice's one generator, and
// a kind that is not rendered keeps its filter states as they are, so a cross-fade back to it
// picks up where it left off. Runs on the audio thread once made.
struct FocusNoiseVoice {
    std::uint64_t state = 1;        // the xorshift64* generator
    double forestLow = 0;           // low-pass at the texture's cutoff
    double forestBass = 0;          // 90 Hz tracker, subtracted
    double brownLow = 0;            // 20 Hz leaky integrator
    double brownDC = 0;             // 2 Hz tracker, subtracted
    double pinkDC = 0;              // 10 Hz tracker, subtracted
    double* pinkRows = nullptr;     // 16 rows, a slice of the renderer's row buffer
    double pinkSum = 0;             // sum of the 16 rows
    std::uint32_t pinkCounter = 0;  // picks the row to renew
    double brownCoefficient = 0;
    double brownScale = 0;
    double dcCoefficient = 0;
    double pinkDCCoefficient = 0;

    static constexpr int pinkRowCount = 16;

    // Seeds the generator (0 and 1 start at 1, where xorshift would stay stuck or weak), fills the
    // 16 rows with its first draws and derives the filter coefficients for `sampleRate`.
    FocusNoiseVoice(std::uint64_t seed, double* rows, double sampleRate);
    FocusNoiseVoice() = default;

    // The next value in [-1, 1).
    double next() {
        std::uint64_t x = state;
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        state = x;
        return unitValue(x * 0x2545F4914F6CDD1Dull);
    }

    // Adds n samples of `kind` to `mix[0..n)`, frame i weighted by `weight` grown by `step` i + 1
    // times (a running cross-fade; with step 0 and weight 1 the samples are added as they are).
    void add(FocusSoundKind kind, double* mix, int n, double weight, double step, double lowPassCoefficient,
             double highPassCoefficient);

    // The coefficient of a one-pole filter that follows `hertz`: 1 − exp(−2π·hertz / rate).
    static double smoothingCoefficient(double hertz, double sampleRate);

private:
    // The top 52 bits as the fraction of a double in [1, 2), then moved to [-1, 1).
    static double unitValue(std::uint64_t bits);
};

} // namespace orvane

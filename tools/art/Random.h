#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

namespace orvane::art {

// Seeded integer generator (SplitMix64): the same seed always paints the same picture.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 ≤ value < 1 with 53 random bits.
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double low, double high) { return low + (high - low) * unit(); }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
    bool chance(double p) { return unit() < p; }
    // Roughly normal, mean 0 and deviation 1 (sum of four uniforms), never far out in the tails.
    double gauss() { return (unit() + unit() + unit() + unit() - 2.0) * 1.7320508075688772; }
    // A child generator for an independent part of a picture.
    Rng fork(uint64_t salt) { return Rng(next() ^ (salt * 0xD1B54A32D192ED03ull)); }

private:
    uint64_t state_;
};

// FNV-1a over the text: a stable seed for an asset path.
constexpr uint64_t seedFor(std::string_view text) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

// Smooth value noise on a lattice, optionally periodic (period in lattice cells, 0 = none).
double valueNoise(double x, double y, uint64_t seed, int periodX = 0, int periodY = 0);
// Sum of octaves of value noise, normalised to 0 … 1. Periods double with each octave.
double fractalNoise(double x, double y, uint64_t seed, int octaves, int periodX = 0, int periodY = 0);
// A hash of integer coordinates to 0 … 1.
double cellHash(int64_t x, int64_t y, uint64_t seed);

} // namespace orvane::art

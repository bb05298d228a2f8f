#pragma once

// The seeded 64-bit keys behind every pseudo-random choice of the forest. Unsigned arithmetic
// wraps, so every build computes the same keys; signed ids and seeds take part as their
// two's-complement bit patterns.

#include <cstdint>

namespace orvane {

constexpr std::uint64_t forestMix(std::uint64_t v) { return (v ^ (v >> 13)) * 1274126177ULL; }

constexpr std::uint64_t forestSeededKey(std::uint64_t value, std::uint64_t seed) {
    return forestMix(value * 12345ULL + seed * 1103515245ULL);
}

// Seeded order of integers: ascending key, then the smaller number.
constexpr bool forestSeededLess(std::int64_t a, std::int64_t b, std::uint64_t seed) {
    std::uint64_t keyA = forestSeededKey(static_cast<std::uint64_t>(a), seed);
    std::uint64_t keyB = forestSeededKey(static_cast<std::uint64_t>(b), seed);
    return keyA != keyB ? keyA < keyB : a < b;
}

} // namespace orvane

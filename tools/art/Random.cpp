/*
 * Hashes lattice points to repeatable values, blends them into smooth noise and stacks octaves of
 * it, holding no state between calls.
 */
#include "art/Random.h"

namespace orvane::art {

double cellHash(int64_t x, int64_t y, uint64_t seed) {
    uint64_t h = seed ^ (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    // Keeps the top 53 bits, which a double holds exactly, so the result stays below 1.
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

static int64_t wrap(int64_t v, int period) {
    if (period <= 0) return v;
    // The remainder keeps the sign of v: with period 4, -1 gives -1 and is lifted to 3.
    int64_t m = v % period;
    return m < 0 ? m + period : m;
}

double valueNoise(double x, double y, uint64_t seed, int periodX, int periodY) {
    double fx = std::floor(x), fy = std::floor(y);
    int64_t ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
    double tx = x - fx, ty = y - fy;
    // Smoothstep flattens the slope at lattice points, hiding creases between cells.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int64_t cx, int64_t cy) { return cellHash(wrap(cx, periodX), wrap(cy, periodY), seed); };
    double a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double fractalNoise(double x, double y, uint64_t seed, int octaves, int periodX, int periodY) {
    double sum = 0, weight = 1, total = 0, scale = 1;
    for (int i = 0; i < octaves; ++i) {
        // Periods grow with the scale, so every octave repeats over the same distance; a period of
        // 0 stays 0.
        sum += weight * valueNoise(x * scale, y * scale, seed + static_cast<uint64_t>(i) * 7919,
                                   periodX * static_cast<int>(scale), periodY * static_cast<int>(scale));
        total += weight;
        weight *= 0.5;
        scale *= 2;
    }
    return sum / total;
}

} // namespace orvane::art

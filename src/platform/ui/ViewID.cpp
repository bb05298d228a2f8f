/*
 * Builds view identities by hashing a kind prefix and then the text, and supplies the mixer that
 * folds two hashes into one.
 */
#include "platform/ui/ViewID.h"

namespace orvane::platform::ui {

std::uint64_t hashBytes(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::uint64_t hashCombine(std::uint64_t a, std::uint64_t b) {
    // splitmix64 finaliser over the pair, so neighbouring indexes land far apart.
    std::uint64_t z = a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

ViewID::ViewID(std::string_view t) : hash(hashBytes(t, hashBytes("s:"))), text(t) {}
// Set in the body because hash is declared before text, which it reads. The prefix keeps 5 and "5"
// apart: same text, different hashes.
ViewID::ViewID(std::int64_t number) : text(std::to_string(number)) { hash = hashBytes(text, hashBytes("i:")); }
ViewID::ViewID(const platform::UUID& uuid) : text(uuid.string()) { hash = hashBytes(text, hashBytes("u:")); }

} // namespace orvane::platform::ui

#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane::detail {

// Mixes one more value into a hash seed; the records' std::hash specialisations are built from it.
inline void combine(std::uint64_t& seed, std::size_t value) {
    seed ^= static_cast<std::uint64_t>(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

} // namespace orvane::detail

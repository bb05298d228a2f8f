#pragma once

#include <algorithm>
#include <cstdint>

namespace orvane::platform::display::detail {

// A pixel as Cairo keeps it (0xAARRGGBB, colours premultiplied by alpha) with its colours straight,
// as the desktop's icon formats hold them.
inline std::uint32_t straightARGB(std::uint32_t premultiplied) {
    std::uint32_t a = premultiplied >> 24;
    auto straight = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
    return a << 24 | straight((premultiplied >> 16) & 0xff) << 16 | straight((premultiplied >> 8) & 0xff) << 8 |
           straight(premultiplied & 0xff);
}

} // namespace orvane::platform::display::detail

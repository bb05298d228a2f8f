#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane::art {

// A colour with components 0 … 1, not premultiplied.
struct Rgb {
    double r = 0, g = 0, b = 0;

    static constexpr Rgb hex(uint32_t value) {
        return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
    }
    Rgb mixed(Rgb other, double t) const {
        return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t};
    }
    Rgb scaled(double k) const {
        return {std::clamp(r * k, 0.0, 1.0), std::clamp(g * k, 0.0, 1.0), std::clamp(b * k, 0.0, 1.0)};
    }
    double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
    bool operator==(const Rgb&) const = default;
};

// Five tones of one material from its deepest shade to its brightest highlight.
struct Ramp {
    Rgb shadow, base, mid, light, highlight;

    // t in 0 … 1 walks the tones with smooth blends between neighbours.
    Rgb at(double t) const {
        t = std::clamp(t, 0.0, 1.0) * 4.0;
        const Rgb tones[5] = {shadow, base, mid, light, highlight};
        int i = std::min(3, static_cast<int>(t));
        return tones[i].mixed(tones[i + 1], t - i);
    }
};

} // namespace orvane::art

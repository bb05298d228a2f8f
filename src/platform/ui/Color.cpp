/*
 * Builds colours as a pair of clamped RGBA values, one per appearance, and formats them as hex
 * text. Fixed colours pass through one constructor that limits the components, and the dynamic
 * ones are combined from such colours, so both stored values stay in 0…1.
 */
#include "platform/ui/Color.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane::platform::ui {

namespace {

// NaN needs its own test because `std::clamp` would hand it back unchanged.
double unit(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0, 1.0);
}

RGBA clamped(RGBA c) { return {unit(c.r), unit(c.g), unit(c.b), unit(c.a)}; }

} // namespace

Color::Color(RGBA fixed) : dark_(clamped(fixed)), light_(clamped(fixed)) {}

Color Color::rgb(double r, double g, double b, double opacity) { return Color(RGBA{r, g, b, opacity}); }

Color Color::hex(std::string_view text, double opacity) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return rgb(0, 0, 0, opacity);
    double parts[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = platform::text::hexDigitValue(text[i]), lo = platform::text::hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) return rgb(0, 0, 0, opacity);
        // Two digits make one component: "80" is 8 · 16 + 0 = 128, or about 0.502. An alpha pair
        // is later multiplied by `opacity`, not replaced by it.
        parts[i / 2] = (hi * 16 + lo) / 255.0;
    }
    return rgb(parts[0], parts[1], parts[2], parts[3] * opacity);
}

Color Color::dynamic(const Color& dark, const Color& light) {
    Color c;
    c.dark_ = dark.dark_;
    c.light_ = light.light_;
    return c;
}

Color Color::primary() { return dynamic(white(), black()); }
Color Color::secondary() { return dynamic(white(1, 0.55), black().opacity(0.5)); }

Color Color::opacity(double factor) const {
    Color c = *this;
    factor = unit(factor);
    c.dark_.a *= factor;
    c.light_.a *= factor;
    return c;
}

std::string Color::hexString(ColorScheme scheme) const {
    RGBA c = resolve(scheme);
    auto byte = [](double v) { return static_cast<int>(std::lround(unit(v) * 255)); };
    char buffer[16];
    // Tests the rounded alpha, so 0.999 counts as opaque and prints six digits.
    if (byte(c.a) == 255)
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    else
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buffer;
}

} // namespace orvane::platform::ui

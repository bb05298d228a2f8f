/*
 * Turns hexadecimal text into a colour in three steps: trim the "#" signs, scan a number, cut
 * three bytes out of it.
 */
#include "ui/design/ColorFromHex.h"

#include <cstdint>
#include <limits>

namespace orvane {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::uint64_t scanHex(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    std::uint64_t value = 0;
    bool overflowed = false;
    for (; i < text.size(); ++i) {
        int digit = hexDigit(text[i]);
        if (digit < 0) break;
        // Checked before the shift, which would push the top four bits out: sixteen digits fit, a
        // seventeenth after a non-zero first digit does not.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) overflowed = true;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return overflowed ? std::numeric_limits<std::uint64_t>::max() : value;
}

} // namespace

platform::ui::RGBA nsColorFromHex(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    while (!text.empty() && text.back() == '#') text.remove_suffix(1);
    std::uint64_t value = scanHex(text);
    // "#56633F" gives 0x56, 0x63 and 0x3F, that is 86, 99 and 63, or about 0.337, 0.388 and 0.247
    // once divided by 255.
    auto channel = [value](int shift) { return static_cast<double>((value >> shift) & 0xFF) / 255.0; };
    return {channel(16), channel(8), channel(0), 1};
}

platform::ui::Color colorFromHex(std::string_view text) { return platform::ui::Color(nsColorFromHex(text)); }

} // namespace orvane

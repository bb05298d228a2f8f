/*
 * Reads a colour by trimming the text at both ends, parsing the remainder as one hex number and
 * cutting three bytes out of it.
 */
#include "world/render/RGBComponents.h"

#include "platform/foundation/Text.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

namespace {

// Each digit shifts the value left by four bits, so "A9" becomes 10, then 10 × 16 + 9 = 169.
std::optional<std::uint64_t> hexValue(std::u32string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char32_t c : digits) {
        std::uint64_t digit;
        if (c >= U'0' && c <= U'9') digit = c - U'0';
        else if (c >= U'a' && c <= U'f') digit = c - U'a' + 10;
        else if (c >= U'A' && c <= U'F') digit = c - U'A' + 10;
        else return std::nullopt;
        // Leading zeros never overflow; a seventeenth significant digit does.
        if (value > (UINT64_MAX >> 4)) return std::nullopt;
        value = (value << 4) | digit;
    }
    return value;
}

} // namespace

RGBComponents rgbComponents(std::string_view hex) {
    std::u32string text = platform::text::toUTF32(hex);
    std::size_t begin = 0, end = text.size();
    while (begin < end && !platform::text::isAlphanumeric(text[begin])) ++begin;
    while (end > begin && !platform::text::isAlphanumeric(text[end - 1])) --end;
    // Short forms are not expanded: "#FFF" is 0x000FFF, which gives red 0, green 15/255 and blue
    // 1. A "0x" prefix survives the trimming and its x makes the colour black.
    std::uint64_t value = hexValue(std::u32string_view(text).substr(begin, end - begin)).value_or(0);
    return {static_cast<double>((value >> 16) & 0xFF) / 255, static_cast<double>((value >> 8) & 0xFF) / 255,
            static_cast<double>(value & 0xFF) / 255};
}

} // namespace orvane

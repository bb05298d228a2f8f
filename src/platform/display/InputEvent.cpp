/*
 * Turns an X keysym into the UTF-8 text it types. Ranges are tried first, Latin-1, then Unicode
 * keysyms, then keypad digits, and a switch takes the remaining single values; what matches
 * nothing gives an empty string.
 */
#include "platform/display/InputEvent.h"

namespace orvane::platform::display {

namespace {

// Checks no range itself: the calls below pass no surrogate and nothing above 0x10ffff, which four
// bytes can hold.
std::string utf8(std::uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
    return out;
}

} // namespace

std::string textForKeysym(std::uint32_t keysym) {
    // Latin-1 keysyms are their own code points.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return utf8(keysym);
    // Unicode keysyms carry the code point under a fixed offset.
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff) {
        // For example 0x010020ac becomes 0x20ac, which utf8 writes as the three bytes e2 82 ac.
        std::uint32_t cp = keysym - 0x01000000;
        // Surrogates have no valid UTF-8 form, and utf8 would encode them unchecked.
        if (cp >= 0xd800 && cp <= 0xdfff) return {};
        return utf8(cp);
    }
    if (keysym >= 0xffb0 && keysym <= 0xffb9) return utf8('0' + (keysym - 0xffb0));  // keypad digits
    switch (keysym) {
    case 0xff80: return " ";
    case 0xffaa: return "*";
    case 0xffab: return "+";
    case 0xffac: return ",";
    case 0xffad: return "-";
    case 0xffae: return ".";
    case 0xffaf: return "/";
    case 0xffbd: return "=";
    case 0x20ac: return utf8(0x20ac);  // EuroSign
    default: return {};
    }
}

} // namespace orvane::platform::display

/*
 * Turns typed text into the stored colour form by trimming it, stripping outer hash signs and
 * upper-casing it, then testing its length and digits through the two scalar helpers.
 */
#include "model/projects/ProjectColor.h"

#include "platform/foundation/Text.h"

namespace orvane {

namespace text = platform::text;

bool unicodeScalarsFailPredicate(std::string_view value, const std::function<bool(char32_t)>& test) {
    for (char32_t scalar : text::toUTF32(value))
        if (!test(scalar)) return true;
    return false;
}

bool characterSetContainsScalar(std::u32string_view characterSet, char32_t scalar) {
    return characterSet.find(scalar) != std::u32string_view::npos;
}

std::optional<std::string> normalizedProjectColorHex(std::string_view value) {
    std::string s = text::trimmed(value);
    std::size_t first = s.find_first_not_of('#');
    if (first == std::string::npos) return std::nullopt;
    std::size_t last = s.find_last_not_of('#');
    s = text::uppercased(s.substr(first, last - first + 1));
    if (text::characterCount(s) != 6) return std::nullopt;
    // A hash left inside, as in "ab#cde", passes the length test and is refused here, because only
    // the outer ones were stripped.
    if (unicodeScalarsFailPredicate(s, [](char32_t c) { return characterSetContainsScalar(U"0123456789ABCDEF", c); }))
        return std::nullopt;
    return "#" + s;
}

} // namespace orvane

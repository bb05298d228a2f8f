#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The stored form of a typed colour ("#" and six upper-case hex digits), or nothing when the text
// is not a colour. Blanks and any number of "#" around it are ignored.
std::optional<std::string> normalizedProjectColorHex(std::string_view text);

// True when some Unicode scalar of `text` fails `test`; false for an empty text. Stops at the
// first failure.
bool unicodeScalarsFailPredicate(std::string_view text, const std::function<bool(char32_t)>& test);

// Whether `scalar` is one of the scalars listed in `characterSet`.
bool characterSetContainsScalar(std::u32string_view characterSet, char32_t scalar);

} // namespace orvane

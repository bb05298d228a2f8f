#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform::ui::detail {

// Integers in a locale's format ("1,200" in English, "1.200" in German); an empty locale is the
// user's.
std::string formatInteger(long long value, const std::string& localeID);
// The integer a text says in that format (grouping optional, surrounding spaces ignored), held
// to the range of int; none for anything else.
std::optional<int> parseInteger(std::string_view text, const std::string& localeID);

} // namespace orvane::platform::ui::detail

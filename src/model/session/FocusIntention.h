#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The first `count` user-perceived characters of `text`, or all of it when it has fewer. A
// negative count gives the empty text.
std::string stringPrefix(std::string_view text, std::int64_t count);

// Trimmed, empty becomes absent, otherwise at most 120 characters.
std::optional<std::string> normalizedFocusIntention(const std::optional<std::string>& text);

} // namespace orvane

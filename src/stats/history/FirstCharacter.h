#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The first user-perceived character of the text ("É" of "Élan", a whole flag or family emoji),
// or none for an empty text.
std::optional<std::string> firstCharacter(std::string_view text);

} // namespace orvane

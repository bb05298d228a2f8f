#pragma once

#include <array>
#include <string_view>

namespace orvane {

// The symbol names a project icon may take; the editor's icon picker shows them in this order.
inline constexpr std::array<std::string_view, 8> projectIconNames{
    "briefcase", "house", "book", "heart", "wrench", "person.2", "paintpalette", "star"};

} // namespace orvane

#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// What a small decoration sprite shows; stored as its string.
enum class ForestDecorationKind { shrub, grass, flower, mushroom, stone };

inline constexpr std::array allForestDecorationKinds{ForestDecorationKind::shrub, ForestDecorationKind::grass,
                                                     ForestDecorationKind::flower, ForestDecorationKind::mushroom,
                                                     ForestDecorationKind::stone};

std::string_view toString(ForestDecorationKind kind);
// Exact, case-sensitive match of the stored string.
std::optional<ForestDecorationKind> forestDecorationKindFromString(std::string_view text);

} // namespace orvane

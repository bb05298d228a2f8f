#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The colour of the synthesised noise.
enum class FocusSoundKind { forest, white, pink, brown };

inline constexpr std::array<FocusSoundKind, 4> allFocusSoundKinds{FocusSoundKind::forest, FocusSoundKind::white,
                                                                  FocusSoundKind::pink, FocusSoundKind::brown};

std::string_view toString(FocusSoundKind kind);
// Exact, case-sensitive match of the raw value.
std::optional<FocusSoundKind> focusSoundKindFromString(std::string_view text);

} // namespace orvane

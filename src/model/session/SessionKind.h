#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// A focus session or one of the two breaks; stored as its string.
enum class SessionKind { focus, shortBreak, longBreak };

std::string_view toString(SessionKind kind);
// Exact, case-sensitive match of the stored string.
std::optional<SessionKind> sessionKindFromString(std::string_view text);

} // namespace orvane

#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// The state of a session; stored as its string.
enum class SessionStatus { running, paused, completed, cancelled };

std::string_view toString(SessionStatus status);
// Exact, case-sensitive match of the stored string.
std::optional<SessionStatus> sessionStatusFromString(std::string_view text);

} // namespace orvane

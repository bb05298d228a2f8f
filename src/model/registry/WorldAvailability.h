#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// Whether a world can be chosen; stored as its string.
enum class WorldAvailability { available, comingSoon, unavailable };

std::string_view toString(WorldAvailability availability);
// Exact, case-sensitive match of the stored string.
std::optional<WorldAvailability> worldAvailabilityFromString(std::string_view text);

} // namespace orvane

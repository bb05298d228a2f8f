#pragma once

#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// A past focus session prepared to be run again, made by the history windows.
struct SessionRepeatSetup {
    UUID sourceSessionID;
    std::optional<UUID> projectID;
    std::int64_t durationMinutes = 25;
    std::optional<std::string> focusIntention;

    bool operator==(const SessionRepeatSetup&) const = default;
};

} // namespace orvane

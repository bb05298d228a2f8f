#pragma once

#include "session/FocusAutoStartIntent.h"

#include <cstdint>
#include <string>

namespace orvane {

// The countdown to an automatic start: what will start and the whole seconds left.
struct FocusAutoStartCountdown {
    FocusAutoStartIntent intent;
    std::int64_t remainingSeconds = 5;

    bool operator==(const FocusAutoStartCountdown&) const = default;

    // "Short Break starts in 5s".
    std::string statusText() const;
};

} // namespace orvane

#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvane {

// One row of a launch menu. An empty title makes the row a separator; a row without an action is
// shown but cannot be chosen.
struct TimerLaunchMenuEntry {
    std::string title{};
    bool selected = false;                 // carries a check mark
    std::optional<std::string> dotHex{};     // "#RRGGBB" of a small dot before the title
    std::optional<std::string> subtitle{};   // a second, smaller line
    std::function<void()> action{};
};

} // namespace orvane

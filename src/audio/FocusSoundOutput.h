#pragma once

#include <string>

namespace orvane {

// The audio output sounds go to now: the id levels are stored under, and its name.
struct FocusSoundOutput {
    std::string id;
    std::string name;

    bool operator==(const FocusSoundOutput&) const = default;
};

} // namespace orvane

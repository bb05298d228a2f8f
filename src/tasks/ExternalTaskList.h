#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// One list of the task source as last read. Never stored.
struct ExternalTaskList {
    std::string id;
    std::string title;
    std::optional<std::string> colorHex;      // "#RRGGBB" in sRGB
    std::optional<std::int64_t> openCount;

    bool operator==(const ExternalTaskList&) const = default;
};

} // namespace orvane

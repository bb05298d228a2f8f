#pragma once

#include <compare>
#include <string>

namespace orvane {

// A schema version as major.minor.patch. The store file records the major number.
struct SchemaVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    bool operator==(const SchemaVersion&) const = default;
    auto operator<=>(const SchemaVersion&) const = default;

    std::string string() const {
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    }
};

} // namespace orvane

#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// A 128-bit identifier. Its text is the canonical upper-case form with hyphens
// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"); parsing accepts either case and nothing else.
struct UUID {
    std::array<std::uint8_t, 16> bytes{};

    // A random version 4 identifier.
    static UUID random();
    static std::optional<UUID> parse(std::string_view text);
    // For fixed identifiers in code; throws std::invalid_argument on malformed text.
    static UUID fromString(std::string_view text);

    std::string string() const;
    bool isNil() const;

    bool operator==(const UUID&) const = default;
    std::strong_ordering operator<=>(const UUID&) const = default;
};

} // namespace orvane::platform

namespace orvane {
using platform::UUID;
} // namespace orvane

template <> struct std::hash<orvane::platform::UUID> {
    std::size_t operator()(const orvane::platform::UUID& id) const noexcept {
        std::uint64_t h = 1469598103934665603ull;
        for (auto b : id.bytes) h = (h ^ b) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

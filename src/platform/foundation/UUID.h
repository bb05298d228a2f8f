#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Ids are random: their two halves folded together spread them well, at a fraction of the cost
// of hashing byte by byte (ten years of sessions are looked up by id at a key typed into a search).
template <> struct std::hash<orvane::platform::UUID> {
    std::size_t operator()(const orvane::platform::UUID& id) const noexcept {
        std::uint64_t low = 0, high = 0;
        std::memcpy(&low, id.bytes.data(), sizeof low);
        std::memcpy(&high, id.bytes.data() + sizeof low, sizeof high);
        return static_cast<std::size_t>(low ^ (high * 0x9E3779B97F4A7C15ull));
    }
};

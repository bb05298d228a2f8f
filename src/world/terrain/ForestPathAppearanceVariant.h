#pragma once

// One of three looks of a path tile, stored as the integers 1, 2, 3.

#include <cstdint>
#include <optional>

namespace orvane {

enum class ForestPathAppearanceVariant { one = 1, two = 2, three = 3 };

constexpr std::int64_t toInteger(ForestPathAppearanceVariant look) { return static_cast<std::int64_t>(look); }

// Any integer other than 1, 2, 3 reads as no look.
constexpr std::optional<ForestPathAppearanceVariant> forestPathAppearanceVariantFromInteger(std::int64_t value) {
    if (value >= 1 && value <= 3) return static_cast<ForestPathAppearanceVariant>(value);
    return std::nullopt;
}

} // namespace orvane

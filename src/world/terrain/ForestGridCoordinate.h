#pragma once

// A cell of a terrain grid: column 0 is the west edge, row 0 the north edge.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace orvane {

struct ForestGridCoordinate {
    std::int64_t column = 0;
    std::int64_t row = 0;

    bool operator==(const ForestGridCoordinate&) const = default;
    auto operator<=>(const ForestGridCoordinate&) const = default;
};

} // namespace orvane

template <> struct std::hash<orvane::ForestGridCoordinate> {
    std::size_t operator()(const orvane::ForestGridCoordinate& c) const noexcept {
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(c.column) * 0x9E3779B97F4A7C15ULL ^
                                          static_cast<std::uint64_t>(c.row));
    }
};

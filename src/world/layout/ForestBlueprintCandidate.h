#pragma once

// A point of the first clearing's jittered lattice that may carry one of its 200 grove slots.

#include <cstdint>

namespace orvane {

struct ForestBlueprintCandidate {
    std::int64_t row = 0;       // 0 … 47
    std::int64_t column = 0;    // 0 … 47
    double x = 0;
    double y = 0;
    std::int64_t areaIndex = 0; // the grove it belongs to
    double radialScore = 0;     // nearness to the grove's centre plus a little seeded noise
    std::uint64_t tieBreaker = 0;

    bool operator==(const ForestBlueprintCandidate&) const = default;

    std::int64_t latticeID() const { return row * 48 + column; }
};

} // namespace orvane

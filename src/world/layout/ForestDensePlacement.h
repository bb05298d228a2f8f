#pragma once

// Chooses well-spaced points out of candidates and orders them by grove, deterministically: the
// same candidates, count, seed and existing points always give the same picks in the same order.

#include "world/ForestThemePoint.h"
#include "world/layout/ForestLayoutTemplate.h"

#include <cstdint>
#include <vector>

namespace orvane {

struct ForestDensePlacement {
    struct Candidate {
        std::int64_t id = 0; // identifies the candidate and breaks ties
        ForestThemePoint point;
        std::int64_t areaIndex = 0; // grove in the template's growable areas

        bool operator==(const Candidate&) const = default;
    };

    // Up to `count` candidates at least `spacing` from the existing points and from each other, in
    // pick order: the best of up to 64 seeded attempts, an earlier one winning ties.
    static std::vector<Candidate> select(const std::vector<Candidate>& candidates, std::int64_t count,
                                         std::int64_t seed, const std::vector<ForestThemePoint>& existingPoints,
                                         double spacing);

    // The candidates dealt out of an 8 × 8 grid of buckets in seeded order, one per bucket per pass,
    // so consecutive candidates come from different parts of the island.
    static std::vector<Candidate> spreadOrder(const std::vector<Candidate>& candidates, std::int64_t seed);

    // The cell of the 8 × 8 grid a point falls into, row × 8 + column; points on or beyond an edge
    // fall into the outermost cells.
    static std::int64_t spreadBucket(ForestThemePoint point);

    // The picks grouped by grove, nearest a grove's centre first, and dealt out grove after grove.
    // Picks whose grove the template does not have are left out.
    static std::vector<Candidate> orderedByArea(const std::vector<Candidate>& picks,
                                                const ForestLayoutTemplate& layoutTemplate);
};

} // namespace orvane

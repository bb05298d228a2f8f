#pragma once

// The steps that compute the tree slots of the four clearings, open to the tests and benchmarks.
// `ForestLayoutCatalog::makeTemplates()` strings them together; every result is a fixed function of
// the catalog's data, so two builds give bit-identical slots and a stored slot id always names the
// same spot.
//
// The first clearing gets 200 grove slots picked from a jittered 48 × 48 lattice, spread over its
// four groves by fixed quotas; the other clearings take those slots over and move the ones their
// own path or pond blocks; then every clearing is filled to 500 by dense placement.

#include "world/ForestThemePoint.h"
#include "world/layout/ForestBlueprintCandidate.h"
#include "world/layout/ForestDensePlacement.h"
#include "world/layout/ForestLandmarkSlot.h"
#include "world/layout/ForestLayoutTemplate.h"
#include "world/layout/ForestValidationSet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ForestSlotGeneration {
    static constexpr std::int64_t latticeSize = 48;
    static constexpr std::int64_t firstPassPicksPerGrove = 25;
    static constexpr std::int64_t blueprintSlotCount = 200;
    static constexpr std::int64_t slotsPerTemplate = 500;
    static constexpr double blueprintSpacing = 0.028;
    static constexpr double denseSpacing = 0.022;
    static constexpr double clearanceRadius = 0.018;
    static constexpr double slotRadius = 0.025;
    // Blueprint slots per grove: northwest, northeast, southwest, southeast.
    static const std::vector<std::int64_t>& groveQuotas();

    // The point of lattice id row × 48 + column under a clearing seed: the cell's centre moved by
    // at most ± 0.006 on each axis.
    static ForestThemePoint latticePoint(std::int64_t seed, std::int64_t row, std::int64_t column);
    // (|53 × number + 37 × seed| mod 21) ÷ 100 + 0.9: one of 0.90, 0.91, … 1.10.
    static double treeWidthScale(std::int64_t number, std::int64_t seed);
    // The well that every clearing's slots keep clear of.
    static ForestLandmarkSlot landmark(std::string_view layoutID);
    static std::string slotID(std::string_view layoutID, std::int64_t number);

    // The lattice points of `seed` that are clear as trees, each with the nearest grove that holds
    // it and its sort keys, in lattice order.
    static std::vector<ForestBlueprintCandidate> blueprintCandidates(const ForestLayoutTemplate& layoutTemplate,
                                                                     const ForestValidationSet& validation,
                                                                     std::int64_t seed);

    struct BlueprintPicks {
        std::vector<std::vector<ForestBlueprintCandidate>> groves; // picks per grove, in pick order
        std::vector<std::size_t> firstPassCounts;
    };
    // Picks spaced at least 0.028 apart: first up to 25 per grove nearest its centre, then each
    // grove's remaining quota from the best of up to 64 seeded orders. One grove per quota.
    static BlueprintPicks pickBlueprintSlots(const std::vector<ForestBlueprintCandidate>& candidates,
                                             const std::vector<std::int64_t>& quotas, std::int64_t seed);

    // The lattice points of `seed` inside 0.02 … 0.98 that are clear as shrubs, each with its
    // nearest grove, in lattice order; none when the template has no groves.
    static std::vector<ForestDensePlacement::Candidate> denseCandidates(const ForestLayoutTemplate& layoutTemplate,
                                                                        const ForestValidationSet& validation,
                                                                        std::int64_t seed);
    // The template with its first 200 slots kept and dense slots added up to 500.
    static ForestLayoutTemplate filledTemplate(ForestLayoutTemplate layoutTemplate,
                                               const ForestValidationSet& validation, std::int64_t seed);
};

} // namespace orvane

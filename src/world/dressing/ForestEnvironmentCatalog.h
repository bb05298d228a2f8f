#pragma once

// The dressing of the four layouts, computed once and identical in every build: each layout's
// well, path image and up to 128 decorations scattered by a seeded lattice and edge points, kept
// clear of the path, the pond, the well and the first 200 tree slots on every grid 12 … 40.
// 48 decorations stand from the start; 20 more appear at each of 25, 50, 75 and 100 trees.

#include "world/ForestThemePoint.h"
#include "world/dressing/ForestDecorationKind.h"
#include "world/dressing/ForestLayoutEnvironment.h"
#include "world/dressing/ForestSurfaceFeature.h"
#include "world/layout/ForestLandmarkSlot.h"
#include "world/terrain/ForestTerrainDirection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ForestEnvironmentCatalog {
    // One sprite a layout is to receive, in placing order.
    struct DecorationBlueprint {
        ForestDecorationKind kind = ForestDecorationKind::shrub;
        std::string assetPath;
        bool operator==(const DecorationBlueprint&) const = default;
    };
    // A free spot a decoration may take.
    struct DecorationCandidate {
        double x = 0;
        double y = 0;
        std::int64_t key = 0;      // unique in the layout; lattice keys first, then edge keys
        double treeDistance = 0;   // to the nearest of the first 200 tree slots
        bool allowsShrub = false;
        bool allowsDecoration = false;
        std::optional<ForestTerrainDirection> outerEdge; // absent inside the island
        bool operator==(const DecorationCandidate&) const = default;
    };

    static constexpr std::int64_t maximumDecorationCount = 128;

    // One per clearing variant, in catalog order, seeds 113 + 116 × position. Built once on
    // first use, safe under concurrent first use.
    static const std::vector<ForestLayoutEnvironment>& environments();
    // The first environment with that id, else the first of the list.
    static const ForestLayoutEnvironment& environment(std::string_view layoutID);
    // The environment of a layout under a seed. An id without a template takes the first
    // template's slots and areas; one without a clearing variant a coarser lattice, one group of
    // 128 blueprints and no shrub spacing.
    static ForestLayoutEnvironment makeEnvironment(const std::string& layoutID, std::int64_t seed,
                                                   const ForestLandmarkSlot& landmark,
                                                   std::vector<ForestSurfaceFeature> surfaceFeatures);

    // The well every layout carries before it is renamed "<layout id>/landmark".
    static ForestLandmarkSlot waterWell();

    static std::vector<DecorationBlueprint> decorationBlueprints(std::string_view layoutID);
    // "assets/focus-forest-cozy-v2/environment/<folder>/<kind>-NN.png", cycling through three
    // mushroom images and four of every other kind.
    static std::string decorationAssetPath(ForestDecorationKind kind, std::int64_t index);

    // The slots of a layout over its candidates: ordered by a seeded hash of their keys, each
    // blueprint takes the first that suits it (shrubs with a clearing variant the one nearest
    // 0.034 from the trees; every fourth other decoration an edge, turning north, east, south,
    // west). Ends early, without gaps, when no candidate suits a blueprint.
    static std::vector<ForestDecorationSlot> decorationSlots(const std::string& layoutID, std::int64_t seed,
                                                             std::vector<DecorationCandidate> candidates);
    // Candidates before ordering: inner lattice points, then edge points north, east, south, west.
    static std::vector<DecorationCandidate> decorationCandidates(const std::string& layoutID, std::int64_t seed,
                                                                 const ForestLandmarkSlot& landmark);
    // The jittered lattice point of key row × n + column on an n × n lattice, before any test.
    static ForestThemePoint latticePoint(std::int64_t seed, std::int64_t n, std::int64_t row, std::int64_t column);
    // The k-th point (0 … 19) along an island side, before any test.
    static ForestThemePoint edgePoint(std::int64_t seed, ForestTerrainDirection side, std::int64_t k);

    // An integer mixer on the value's 64-bit pattern (0 stays 0), and a jitter within ± 0.009.
    static std::uint64_t scatterHash(std::int64_t value);
    static double scatterJitter(std::int64_t value);
};

} // namespace orvane

/*
 * Computes where the small decorations of each forest layout stand, repeatably from a seed.
 * Candidate points come from a jittered lattice and from the four island edges, and are dropped
 * when they are too near a tree or not clear in the placement maps. The rest are shuffled by hash
 * and matched one by one with a fixed sequence of kinds, whose position also decides at how many
 * trees a decoration appears. The environments are built on first use and kept, and hashes stand
 * in for random numbers, so the same inputs give the same forest.
 */
#include "world/dressing/ForestEnvironmentCatalog.h"

#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/ForestValidationSet.h"
#include "world/terrain/ForestPlacementRole.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace orvane {

using Blueprint = ForestEnvironmentCatalog::DecorationBlueprint;
using Candidate = ForestEnvironmentCatalog::DecorationCandidate;

namespace {

// Tree slots beyond this number are ignored when distances are measured.
constexpr std::int64_t treePointLimit = 200;
// Distances and radii here are fractions of the island, like the points they are compared with.
constexpr double tooCloseToTree = 0.025;
constexpr double shrubRadius = 0.01;
constexpr double decorationRadius = 0.004;
constexpr double preferredShrubTreeDistance = 0.034;
// edgePoint divides its span by 19, one less than this, so the two must change together.
constexpr std::int64_t edgePointsPerSide = 20;
// The order matters twice: it numbers the edge candidates' keys and sets the rota in which
// decorations go to the sides.
constexpr std::array sides{ForestTerrainDirection::north, ForestTerrainDirection::east, ForestTerrainDirection::south,
                           ForestTerrainDirection::west};

// Seed arithmetic wraps in 64 bits, so no seed a caller passes can overflow.
std::int64_t mix(std::int64_t seed, std::int64_t seedFactor, std::int64_t offset, std::int64_t index,
                 std::int64_t indexFactor) {
    // For example, seed 113 with factor 1103, offset 0, index 2 and index factor 8191 gives 124639
    // + 16382 = 141021.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(seed) * static_cast<std::uint64_t>(seedFactor) +
                                     static_cast<std::uint64_t>(offset) +
                                     static_cast<std::uint64_t>(index) * static_cast<std::uint64_t>(indexFactor));
}

std::int64_t plus(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

using Group = std::array<std::int64_t, 5>; // counts in kind order

// The groups hold 48, 20, 20, 20 and 20 decorations, 128 in total. These sizes match the steps of
// revealThreshold, so each group appears as a whole; changing a count means changing the steps
// too.
const std::vector<Group>& clearingGroups() {
    static const std::vector<Group> groups{
        {8, 16, 10, 4, 10}, {8, 5, 3, 1, 3}, {10, 4, 2, 1, 3}, {10, 4, 3, 1, 2}, {12, 3, 2, 1, 2}};
    return groups;
}

// Also 128 decorations, but mixed in a single run, so the reveal steps cut through it by position.
const std::vector<Group>& singleGroup() {
    static const std::vector<Group> groups{{32, 36, 24, 12, 24}};
    return groups;
}

// b is the position from 0: 0 to 47 show at once, 48 to 67 at 25 trees, 68 to 87 at 50, 88 to 107
// at 75 and 108 to 127 at 100.
std::int64_t revealThreshold(std::int64_t b) { return b < 48 ? 0 : 25 * ((b - 48) / 20 + 1); }

double baseWidth(ForestDecorationKind kind, std::string_view layoutID) {
    switch (kind) {
    case ForestDecorationKind::shrub: return layoutID == "woodland-clearing" ? 0.031 : 0.025;
    case ForestDecorationKind::grass: return 0.017;
    case ForestDecorationKind::flower: return 0.016;
    case ForestDecorationKind::mushroom: return 0.018;
    case ForestDecorationKind::stone: return 0.019;
    }
    return 0.017;
}

double treeDistance(double x, double y, const std::vector<ForestThemePoint>& trees) {
    // Without trees the distance is 1, well beyond the minimum, so no candidate is dropped for it.
    if (trees.empty()) return 1.0;
    double nearest = std::hypot(x - trees.front().x, y - trees.front().y);
    for (std::size_t i = 1; i < trees.size(); ++i) nearest = std::min(nearest, std::hypot(x - trees[i].x, y - trees[i].y));
    return nearest;
}

// An unknown layout uses the first template, which requires the catalog to hold at least one.
const ForestLayoutTemplate& layoutTemplate(std::string_view layoutID) {
    const auto* found = ForestLayoutCatalog::layout(layoutID);
    return found ? *found : ForestLayoutCatalog::templates().front();
}

// Gives 676 lattice points for a clearing variant and 484 otherwise, before any are dropped.
std::int64_t latticeSize(std::string_view layoutID) {
    return ForestLayoutCatalog::clearingVariant(layoutID) ? 26 : 22;
}

// The first eligible candidate matching `accept`, or the end.
template <class Accept>
std::vector<Candidate>::iterator firstEligible(std::vector<Candidate>& candidates, bool shrub, Accept accept) {
    // The result depends on the order of the list; decorationSlots shuffles it first, so "first"
    // there means lowest hash.
    return std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
        return (shrub ? c.allowsShrub : c.allowsDecoration) && accept(c);
    });
}

} // namespace

std::uint64_t ForestEnvironmentCatalog::scatterHash(std::int64_t value) {
    // Unsigned, so negative values shift in zeros and the products wrap.
    auto v = static_cast<std::uint64_t>(value);
    v ^= v >> 16;
    v *= 0x7FEB352DULL;
    v ^= v >> 15;
    v *= 0x846CA68BULL;
    v ^= v >> 16;
    return v;
}

double ForestEnvironmentCatalog::scatterJitter(std::int64_t value) {
    // Ranges from −0.009 to +0.009, both ends included.
    return (static_cast<double>(scatterHash(value) % 10001) / 10000 - 0.5) * 0.018;
}

// One landmark for every layout; makeEnvironment gives each copy an id of its own.
ForestLandmarkSlot ForestEnvironmentCatalog::waterWell() {
    return {"water-well", "assets/focus-forest-cozy-v2/landmarks/water-well.png", 0.7142857142857143,
            0.5702380952380952, 0.052, 0};
}

const std::vector<ForestLayoutEnvironment>& ForestEnvironmentCatalog::environments() {
    // Built once and then kept, so the references handed out stay valid.
    static const std::vector<ForestLayoutEnvironment> list = [] {
        std::vector<ForestLayoutEnvironment> out;
        const auto& variants = ForestLayoutCatalog::clearingVariants();
        // Seeds run 113, 229, 345 and so on by position, so reordering the variants would move
        // their decorations.
        for (std::size_t i = 0; i < variants.size(); ++i)
            out.push_back(makeEnvironment(variants[i].id, 113 + 116 * static_cast<std::int64_t>(i), waterWell(), {}));
        return out;
    }();
    return list;
}

const ForestLayoutEnvironment& ForestEnvironmentCatalog::environment(std::string_view layoutID) {
    const auto& list = environments();
    for (const auto& environment : list)
        if (environment.id == layoutID) return environment;
    // An unknown id gets the first environment, which relies on there being at least one variant.
    return list.front();
}

// Cycles through the numbered images of a kind, starting at 01. Mushroom index 7 gives 7 % 3 + 1 =
// 2, so mushroom-02.png in the mushrooms folder; index −1 gives 03.
std::string ForestEnvironmentCatalog::decorationAssetPath(ForestDecorationKind kind, std::int64_t index) {
    const char* folder = "shrubs";
    std::int64_t images = 4;
    switch (kind) {
    case ForestDecorationKind::shrub: folder = "shrubs"; break;
    case ForestDecorationKind::grass: folder = "grass"; break;
    case ForestDecorationKind::flower: folder = "flowers"; break;
    case ForestDecorationKind::mushroom: folder = "mushrooms"; images = 3; break;
    case ForestDecorationKind::stone: folder = "stones"; break;
    }
    // A negative index still names one of the images.
    std::int64_t number = ((index % images) + images) % images + 1;
    char name[64];
    std::snprintf(name, sizeof name, "%s-%02lld.png", std::string(toString(kind)).c_str(), static_cast<long long>(number));
    return std::string("assets/focus-forest-cozy-v2/environment/") + folder + "/" + name;
}

std::vector<Blueprint> ForestEnvironmentCatalog::decorationBlueprints(std::string_view layoutID) {
    const auto& groups = ForestLayoutCatalog::clearingVariant(layoutID) ? clearingGroups() : singleGroup();
    // Not reset between groups, so a later group continues with the next image rather than
    // starting again at 01.
    std::array<std::int64_t, 5> used{}; // images used per kind, across the groups
    std::vector<Blueprint> out;
    // Copied by value, because the counts are used up below and the shared table must stay intact.
    for (Group left : groups) {
        while (std::any_of(left.begin(), left.end(), [](std::int64_t n) { return n > 0; })) {
            // Takes one of each remaining kind per round, which mixes the kinds. In the first
            // clearing group the 4 mushrooms run out after four rounds and the other kinds go on.
            for (std::size_t k = 0; k < left.size(); ++k) {
                if (left[k] == 0) continue;
                --left[k];
                auto kind = allForestDecorationKinds[k];
                out.push_back({kind, decorationAssetPath(kind, used[k]++)});
            }
        }
    }
    return out;
}

ForestThemePoint ForestEnvironmentCatalog::latticePoint(std::int64_t seed, std::int64_t n, std::int64_t row,
                                                        std::int64_t column) {
    // Spreads n points over 0.075 … 0.925, so n must be greater than 1. With 26 the step is 0.034;
    // the jitter of at most 0.009 is less than half of it, so neighbours do not swap places.
    double step = 0.85 / static_cast<double>(n - 1);
    auto key = static_cast<std::int64_t>(static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(n) +
                                         static_cast<std::uint64_t>(column));
    // 16382 is twice 8191: x uses the base and y the base plus 8191, so the y input of one point
    // is not the x input of the next.
    std::int64_t base = mix(seed, 1103, 0, key, 16382);
    return {0.075 + step * static_cast<double>(column) + scatterJitter(base),
            0.075 + step * static_cast<double>(row) + scatterJitter(plus(base, 8191))};
}

ForestThemePoint ForestEnvironmentCatalog::edgePoint(std::int64_t seed, ForestTerrainDirection side, std::int64_t k) {
    auto s = static_cast<std::int64_t>(side);
    double along = 0.075 + static_cast<double>(k) * (0.85 / 19) +
                   0.45 * scatterJitter(mix(plus(plus(seed, 503), s), 1103, 0, k, 8191));
    double across = 0.025 + 0.35 * scatterJitter(mix(plus(plus(seed, 701), s), 1103, 0, k, 8191));
    // y grows southwards and x eastwards, so the south and east sides measure their inset back
    // from 1.
    switch (side) {
    case ForestTerrainDirection::north: return {along, across};
    case ForestTerrainDirection::east: return {1 - across, along};
    case ForestTerrainDirection::south: return {along, 1 - across};
    case ForestTerrainDirection::west: return {across, along};
    }
    return {along, across};
}

std::vector<Candidate> ForestEnvironmentCatalog::decorationCandidates(const std::string& layoutID, std::int64_t seed,
                                                                      const ForestLandmarkSlot& landmark) {
    const auto& layout = layoutTemplate(layoutID);
    std::int64_t n = latticeSize(layoutID);
    std::vector<ForestThemePoint> trees;
    for (std::size_t i = 0; i < layout.treeSlots.size() && i < static_cast<std::size_t>(treePointLimit); ++i)
        trees.push_back({layout.treeSlots[i].x, layout.treeSlots[i].y});
    ForestValidationSet maps(layoutID, layout.reservedAreas, layout.growableAreas, landmark);

    std::vector<Candidate> candidates;
    for (std::int64_t row = 0; row < n; ++row) {
        for (std::int64_t column = 0; column < n; ++column) {
            auto p = latticePoint(seed, n, row, column);
            // Checked before the maps; a point nearer than 0.025 to a tree is dropped for every
            // kind.
            double distance = treeDistance(p.x, p.y, trees);
            if (distance < tooCloseToTree) continue;
            // The two roles are tested separately with their own radii, so a point may suit
            // shrubs, other decorations or both.
            bool shrub = maps.isClear(ForestPlacementRole::shrub, p.x, p.y, shrubRadius);
            bool decoration = maps.isClear(ForestPlacementRole::decoration, p.x, p.y, decorationRadius);
            if (!shrub && !decoration) continue;
            candidates.push_back({p.x, p.y, row * n + column, distance, shrub, decoration, std::nullopt});
        }
    }
    for (std::size_t s = 0; s < sides.size(); ++s) {
        for (std::int64_t k = 0; k < edgePointsPerSide; ++k) {
            auto p = edgePoint(seed, sides[s], k);
            double distance = treeDistance(p.x, p.y, trees);
            if (distance < tooCloseToTree) continue;
            if (!maps.isClear(ForestPlacementRole::decoration, p.x, p.y, decorationRadius)) continue;
            // Edge keys follow the lattice keys: with n = 26 the lattice uses 0 to 675 and the
            // edges 676 to 755. Keys are therefore unique, which the tie-breaks in decorationSlots
            // rely on. Edge points do not accept shrubs.
            candidates.push_back({p.x, p.y, n * n + static_cast<std::int64_t>(s) * edgePointsPerSide + k, distance,
                                  false, true, sides[s]});
        }
    }
    return candidates;
}

ForestLayoutEnvironment ForestEnvironmentCatalog::makeEnvironment(const std::string& layoutID, std::int64_t seed,
                                                                  const ForestLandmarkSlot& landmark,
                                                                  std::vector<ForestSurfaceFeature> surfaceFeatures) {
    ForestLayoutEnvironment environment;
    environment.id = layoutID;
    environment.pathAssetPath = "assets/focus-forest-cozy-v2/paths/" + layoutID + ".png";
    environment.surfaceFeatures = std::move(surfaceFeatures);
    environment.landmark = landmark;
    environment.landmark.id = layoutID + "/landmark";
    // The candidates must be computed first, since the slots are chosen from them.
    environment.decorationSlots = decorationSlots(layoutID, seed, decorationCandidates(layoutID, seed, landmark));
    return environment;
}

std::vector<ForestDecorationSlot> ForestEnvironmentCatalog::decorationSlots(const std::string& layoutID,
                                                                            std::int64_t seed,
                                                                            std::vector<DecorationCandidate> candidates) {
    bool hasVariant = ForestLayoutCatalog::clearingVariant(layoutID) != nullptr;

    // Ordered by a hash of the key, so the first picks spread over the whole island.
    std::vector<std::pair<std::uint64_t, Candidate>> keyed;
    // The key is still readable here: std::move is only a cast, and the candidate is moved when
    // the pair is built, after the hash has been computed.
    for (auto& c : candidates) keyed.emplace_back(scatterHash(mix(seed, 1103, 0, c.key, 8191)), std::move(c));
    // Equal hashes fall back to the key, so the order does not depend on the sort.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.key < b.second.key;
    });
    candidates.clear();
    for (auto& [hash, c] : keyed) candidates.push_back(std::move(c));

    std::vector<ForestDecorationSlot> slots;
    auto blueprints = decorationBlueprints(layoutID);
    std::int64_t placedDecorations = 0;
    for (std::size_t b = 0; b < blueprints.size(); ++b) {
        const auto& blueprint = blueprints[b];
        bool shrub = blueprint.kind == ForestDecorationKind::shrub;
        auto chosen = firstEligible(candidates, shrub, [](const Candidate&) { return true; });
        // Ends the whole placement, not just this kind, so a crowded layout gets fewer slots but
        // their numbers stay without gaps.
        if (chosen == candidates.end()) break;

        if (shrub && hasVariant) {
            // Closest to the preferred distance from the trees; the smaller key on a tie.
            double best = std::abs(chosen->treeDistance - preferredShrubTreeDistance);
            // Starts at the first shrub candidate, as nothing before it accepts shrubs. A distance
            // of 0.030 has a gap of 0.004 and beats 0.040 with 0.006.
            for (auto it = chosen; it != candidates.end(); ++it) {
                if (!it->allowsShrub) continue;
                double gap = std::abs(it->treeDistance - preferredShrubTreeDistance);
                if (gap < best || (gap == best && it->key < chosen->key)) {
                    chosen = it;
                    best = gap;
                }
            }
        } else if (!shrub) {
            // Every fourth decoration other than a shrub goes to an edge, the sides taking turns:
            // numbers 0, 4, 8 and 12 ask for north, east, south and west. If that side is used up
            // any edge point will do, then any point.
            if (placedDecorations % 4 == 0) {
                auto preferred = sides[static_cast<std::size_t>((placedDecorations / 4) % 4)];
                auto onSide = firstEligible(candidates, false, [&](const Candidate& c) { return c.outerEdge == preferred; });
                auto onEdge = firstEligible(candidates, false, [](const Candidate& c) { return c.outerEdge.has_value(); });
                chosen = onSide != candidates.end() ? onSide : onEdge != candidates.end() ? onEdge : chosen;
            } else {
                // The others prefer inner points, which saves the edge points for the turns above.
                auto inner = firstEligible(candidates, false, [](const Candidate& c) { return !c.outerEdge; });
                if (inner != candidates.end()) chosen = inner;
            }
            ++placedDecorations;
        }

        auto number = static_cast<std::int64_t>(b) + 1;
        // The offset 18751 sets the size hash apart from the one that ordered the candidates.
        std::uint64_t h = scatterHash(mix(seed, 1103, 18751, static_cast<std::int64_t>(b), 8191));
        // Shrubs vary from 0.90 to 1.10 of their base width, the rest from 0.94 to 1.06.
        double factor = shrub ? static_cast<double>(h % 21) / 100 + 0.90 : static_cast<double>(h % 13) / 100 + 0.94;
        char id[32];
        std::snprintf(id, sizeof id, "/detail-%03lld", static_cast<long long>(number));
        slots.push_back({layoutID + id, blueprint.kind, blueprint.assetPath, chosen->x, chosen->y,
                         factor * baseWidth(blueprint.kind, layoutID), number,
                         revealThreshold(static_cast<std::int64_t>(b))});
        // Uses each point once and keeps the hash order of the others. It comes after the slot is
        // stored, because erasing invalidates chosen.
        candidates.erase(chosen);
    }
    return slots;
}

} // namespace orvane

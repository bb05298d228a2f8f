/*
 * Builds the templates' slots from seeded keys instead of a random generator. For the first
 * template, jittered lattice points are filtered into candidates, picked per grove in two passes
 * and numbered across the groves. Each later variant copies those grove slots, renames them and
 * fits them to its own terrain. Only then does the dense fill top the templates up, numbering on
 * from the grove slots. Within makeTemplates one validation set per template serves these steps,
 * and a count that falls short ends the program through `require`.
 */
#include "world/layout/ForestSlotGeneration.h"

#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/ForestSeededKey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace orvane {

namespace {

constexpr std::int64_t fittingGrid = 20;
constexpr std::uint64_t quotaAttempts = 64;
constexpr double islandLow = 0.02;
constexpr double islandHigh = 0.98;

// The slots are fixed data of the program: when they break, the build is wrong, and no forest may
// be planted on a half-built table.
void require(bool condition, const char* what) {
    if (condition) return;
    // Unlike an assert, this check stays active when NDEBUG is defined.
    std::fprintf(stderr, "forest slot generation: %s\n", what);
    std::abort();
}

bool onIsland(ForestThemePoint p) {
    // Lattice jitter can push a border point out of this range, so both candidate builders test
    // it. A NaN coordinate fails too.
    return islandLow <= p.x && p.x <= islandHigh && islandLow <= p.y && p.y <= islandHigh;
}

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
    // An empty search text matches at every position, so the loop below would never end.
    if (from.empty()) return text;
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // is not replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Compares against every earlier pick, so an empty list accepts any candidate. A distance of
// exactly the spacing passes; the negated comparison makes a NaN distance count as too close.
bool spacedFrom(const ForestBlueprintCandidate& c, const std::vector<ForestThemePoint>& picks) {
    for (const auto& p : picks)
        if (!(std::hypot(c.x - p.x, c.y - p.y) >= ForestSlotGeneration::blueprintSpacing)) return false;
    return true;
}

// Shared by the grove slots and the dense fill. The number goes into the id, the priority and the
// width scale alike, and callers raise it by one per appended slot, which keeps priority equal to
// list position + 1 as `isValidTreeSlot` demands.
ForestSpawnPoint makeSlot(std::string_view layoutID, std::int64_t number, ForestThemePoint point,
                          const std::string& zoneID, std::int64_t seed) {
    ForestSpawnPoint slot;
    slot.id = ForestSlotGeneration::slotID(layoutID, number);
    slot.x = point.x;
    slot.y = point.y;
    slot.zoneId = zoneID;
    slot.allowedTypes = {ObjectType::tree};
    slot.radius = ForestSlotGeneration::slotRadius;
    slot.coordinateSpace = ForestSpawnCoordinateSpace::surface;
    slot.priority = number;
    slot.treeWidthScale = ForestSlotGeneration::treeWidthScale(number, seed);
    return slot;
}

// An id that no variant carries gets the first variant's seed.
std::int64_t seedOf(const std::string& layoutID) {
    const auto* variant = ForestLayoutCatalog::clearingVariant(layoutID);
    return variant ? variant->seed : ForestLayoutCatalog::clearingVariants().front().seed;
}

// The first template's ids, names and areas, before it has slots.
ForestLayoutTemplate emptyBaseTemplate() {
    const auto& variant = ForestLayoutCatalog::clearingVariants().front();
    return {variant.id, variant.displayName, {}, ForestLayoutCatalog::baseReservedAreas(),
            ForestLayoutCatalog::growableAreas(variant.id)};
}

ForestLayoutTemplate baseTemplate(ForestLayoutTemplate layout, const ForestValidationSet& validation,
                                  std::int64_t seed) {
    auto candidates = ForestSlotGeneration::blueprintCandidates(layout, validation, seed);
    const auto& quotas = ForestSlotGeneration::groveQuotas();
    auto picks = ForestSlotGeneration::pickBlueprintSlots(candidates, quotas, seed);
    // Both counts are checked because a grove could reach its quota in the second pass although
    // its first pass fell short.
    for (std::size_t g = 0; g < quotas.size(); ++g) {
        require(picks.firstPassCounts[g] == ForestSlotGeneration::firstPassPicksPerGrove,
                "a grove lacks first-pass picks");
        require(picks.groves[g].size() == static_cast<std::size_t>(quotas[g]), "a grove missed its quota");
    }
    require(layout.growableAreas.size() >= quotas.size(), "the first template lacks groves");

    std::size_t layers = 0;
    for (const auto& grove : picks.groves) layers = std::max(layers, grove.size());
    std::int64_t number = 0;
    // Numbers are dealt one per grove in each layer, so low numbers spread over all groves and
    // begin with the first-pass picks near the grove centers. With quotas 50, 25, 65 and 60,
    // layers 0 to 24 give four slots each (1 to 100), layers 25 to 49 three (to 175), layers 50 to
    // 59 two (to 195), and the last five layers one (to 200).
    for (std::size_t layer = 0; layer < layers; ++layer) {
        for (const auto& grove : picks.groves) {
            if (layer >= grove.size()) continue;
            const auto& pick = grove[layer];
            layout.treeSlots.push_back(makeSlot(layout.id, ++number, {pick.x, pick.y},
                                                layout.growableAreas[pick.areaIndex].id, seed));
        }
    }
    return layout;
}

ForestLayoutTemplate variantTemplate(const ForestClearingVariantDefinition& variant, const ForestLayoutTemplate& base,
                                     const ForestPlacementMap& fittingMap) {
    ForestLayoutTemplate layout{variant.id, variant.displayName, {}, fittingMap.reservedAreas,
                                fittingMap.growableAreas};
    std::vector<ForestSpawnPoint> slots;
    slots.reserve(base.treeSlots.size());
    // Each slot is copied, so the base stays intact for the next variant. The priority is kept,
    // and the width scale is computed again from that number with the variant's own seed.
    for (auto slot : base.treeSlots) {
        slot.id = replacingAll(std::move(slot.id), base.id, variant.id);
        slot.zoneId = replacingAll(std::move(slot.zoneId), base.id, variant.id);
        slot.treeWidthScale = ForestSlotGeneration::treeWidthScale(slot.priority.value_or(1), variant.seed);
        slots.push_back(std::move(slot));
    }
    layout.treeSlots = fittingMap.fittedSpawnPoints(slots, std::nullopt);
    // Catches a slot lost in fitting, which would shift the positions of later slots against their
    // numbers.
    require(layout.treeSlots.size() == static_cast<std::size_t>(ForestSlotGeneration::blueprintSlotCount),
            "a variant could not fit its grove slots");
    return layout;
}

// The variant's groves and reserved areas, as its placement maps carry them.
ForestLayoutTemplate emptyVariantTemplate(const ForestClearingVariantDefinition& variant,
                                          const ForestLayoutTemplate& base) {
    ForestLayoutTemplate layout{variant.id, variant.displayName, {},
                                ForestLayoutCatalog::reservedAreas(variant, ForestLayoutCatalog::clearingCenter),
                                base.growableAreas};
    // Grove ids get the same renaming as the slots' zone ids, so the two still match within the
    // variant.
    for (auto& grove : layout.growableAreas) grove.id = replacingAll(std::move(grove.id), base.id, variant.id);
    return layout;
}

ForestPlacementMap placementMap(const ForestLayoutTemplate& layout, std::int64_t size) {
    return ForestPlacementMap::forLayout(layout.id, size, size, layout.reservedAreas, layout.growableAreas,
                                         ForestSlotGeneration::landmark(layout.id));
}

} // namespace

// Indexed like the first template's growable areas, so the northeast grove gets 25. The sum is
// 200, the number of grove slots.
const std::vector<std::int64_t>& ForestSlotGeneration::groveQuotas() {
    static const std::vector<std::int64_t> quotas{50, 25, 65, 60};
    return quotas;
}

ForestThemePoint ForestSlotGeneration::latticePoint(std::int64_t seed, std::int64_t row, std::int64_t column) {
    // Numbers the lattice row by row. Keys 2i and 2i + 1 then give each point its own pair, so x
    // and y are shifted separately.
    auto i = static_cast<std::uint64_t>(row) * latticeSize + static_cast<std::uint64_t>(column);
    auto s = static_cast<std::uint64_t>(seed);
    double jitterX = static_cast<double>(forestSeededKey(2 * i, s) % 10001);
    double jitterY = static_cast<double>(forestSeededKey(2 * i + 1, s) % 10001);
    // Starts at the middle of the cell and shifts by at most 0.006 either way: a remainder of 0
    // gives −0.006, 5000 gives 0 and 7500 gives +0.003.
    return {(static_cast<double>(column) + 0.5) / latticeSize + (jitterX / 10000 - 0.5) * 0.012,
            (static_cast<double>(row) + 0.5) / latticeSize + (jitterY / 10000 - 0.5) * 0.012};
}

// Yields 0.90 to 1.10 in steps of 0.01, the range `isValidTreeSlot` accepts. Number 2 with seed 1
// gives 106 + 37 = 143, remainder 17 by 21, hence 1.07.
double ForestSlotGeneration::treeWidthScale(std::int64_t number, std::int64_t seed) {
    // Wrapping arithmetic, so no input overflows; the magnitude of the most negative value is
    // taken as its unsigned pattern.
    std::uint64_t v = 53 * static_cast<std::uint64_t>(number) + 37 * static_cast<std::uint64_t>(seed);
    std::uint64_t magnitude = static_cast<std::int64_t>(v) < 0 ? 0 - v : v;
    return static_cast<double>(magnitude % 21) / 100 + 0.9;
}

// Only the id varies with the layout; the position is the same for all of them.
ForestLandmarkSlot ForestSlotGeneration::landmark(std::string_view layoutID) {
    return {std::string(layoutID) + "/landmark", "assets/focus-forest-cozy-v2/landmarks/water-well.png",
            0.7142857142857143, 0.5702380952380952, 0.052, 0};
}

std::string ForestSlotGeneration::slotID(std::string_view layoutID, std::int64_t number) {
    char digits[24];
    // Pads to three digits, so 7 becomes "007", while longer numbers are written in full. The
    // buffer holds any 64-bit value with its sign.
    std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(number));
    return std::string(layoutID) + "/tree-" + digits;
}

std::vector<ForestBlueprintCandidate>
ForestSlotGeneration::blueprintCandidates(const ForestLayoutTemplate& layoutTemplate,
                                          const ForestValidationSet& validation, std::int64_t seed) {
    const auto& groves = layoutTemplate.growableAreas;
    std::vector<ForestBlueprintCandidate> candidates;
    for (std::int64_t row = 0; row < latticeSize; ++row) {
        for (std::int64_t column = 0; column < latticeSize; ++column) {
            auto point = latticePoint(seed, row, column);
            if (!onIsland(point) || !validation.isClear(ForestPlacementRole::tree, point.x, point.y)) continue;
            std::int64_t areaIndex = -1;
            double nearest = 0;
            for (std::size_t g = 0; g < groves.size(); ++g) {
                double d2 = groves[g].normalizedDistanceSquared(point.x, point.y);
                // Only a point within a normalized squared distance of 1 belongs to a grove. Where
                // groves overlap the nearer one wins, and on a tie the earlier one.
                if (d2 <= 1 && (areaIndex < 0 || d2 < nearest)) {
                    areaIndex = static_cast<std::int64_t>(g);
                    nearest = d2;
                }
            }
            if (areaIndex < 0) continue;
            ForestBlueprintCandidate candidate{row, column, point.x, point.y, areaIndex, 0, 0};
            candidate.tieBreaker = forestSeededKey(static_cast<std::uint64_t>(candidate.latticeID()),
                                                   static_cast<std::uint64_t>(seed));
            // The seeded part adds 0 to 0.08, so it reorders only candidates of similar distance.
            // A squared distance of 0.25 with a remainder of 5000 scores 0.29.
            candidate.radialScore = (static_cast<double>(candidate.tieBreaker % 10001) / 10000) * 0.08 + nearest;
            candidates.push_back(candidate);
        }
    }
    return candidates;
}

ForestSlotGeneration::BlueprintPicks
ForestSlotGeneration::pickBlueprintSlots(const std::vector<ForestBlueprintCandidate>& candidates,
                                         const std::vector<std::int64_t>& quotas, std::int64_t seed) {
    std::size_t groveCount = quotas.size();
    std::vector<std::vector<ForestBlueprintCandidate>> sorted(groveCount);
    // Candidates of a grove without a quota are dropped here, which also keeps the index in
    // bounds.
    for (const auto& c : candidates)
        if (c.areaIndex >= 0 && static_cast<std::size_t>(c.areaIndex) < groveCount) sorted[c.areaIndex].push_back(c);
    for (auto& list : sorted) {
        // A NaN score would break the order; scores are finite for points on the island.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            // Row and column settle whatever still ties, so the order does not depend on how the
            // candidates came in.
            if (a.radialScore != b.radialScore) return a.radialScore < b.radialScore;
            if (a.tieBreaker != b.tieBreaker) return a.tieBreaker < b.tieBreaker;
            if (a.row != b.row) return a.row < b.row;
            return a.column < b.column;
        });
    }

    BlueprintPicks picks{std::vector<std::vector<ForestBlueprintCandidate>>(groveCount),
                         std::vector<std::size_t>(groveCount)};
    // Shared by all groves and both passes, so the spacing also holds across grove borders.
    std::vector<ForestThemePoint> picked;
    // Every grove gets its central picks before any second-pass pick is made, so the fill of one
    // grove cannot crowd out the core of another.
    for (std::size_t g = 0; g < groveCount; ++g) {
        auto& grove = picks.groves[g];
        for (const auto& c : sorted[g]) {
            if (static_cast<std::int64_t>(grove.size()) >= firstPassPicksPerGrove) break;
            if (!spacedFrom(c, picked)) continue;
            grove.push_back(c);
            picked.push_back({c.x, c.y});
        }
        picks.firstPassCounts[g] = grove.size();
    }

    for (std::size_t g = 0; g < groveCount; ++g) {
        // The first pass counts as complete here even if it fell short; `baseTemplate` checks
        // `firstPassCounts` for that.
        std::int64_t need = quotas[g] - firstPassPicksPerGrove;
        if (need < 1) continue;
        auto wanted = static_cast<std::size_t>(need);
        std::vector<ForestBlueprintCandidate> kept;
        for (std::uint64_t a = 0; a < quotaAttempts; ++a) {
            // Each grove and attempt shuffles with a seed of its own: grove 2 on attempt 3 adds
            // 262 + 2991 = 3253.
            std::uint64_t t = static_cast<std::uint64_t>(seed) + 131 * g + 997 * a;
            // The pointers refer into `sorted[g]`, which must not change while this order is in
            // use.
            std::vector<std::pair<std::uint64_t, const ForestBlueprintCandidate*>> order;
            order.reserve(sorted[g].size());
            for (const auto& c : sorted[g])
                order.emplace_back(forestSeededKey(static_cast<std::uint64_t>(c.latticeID()), t), &c);
            std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
                if (a.first != b.first) return a.first < b.first;
                return a.second->latticeID() < b.second->latticeID();
            });
            std::vector<ForestBlueprintCandidate> attempt;
            std::vector<ForestThemePoint> attemptPoints;
            for (const auto& [key, c] : order) {
                if (attempt.size() >= wanted) break;
                // The order still contains the first-pass picks; with a positive spacing they are
                // rejected here, being at distance 0 from themselves in `picked`.
                if (!spacedFrom(*c, picked) || !spacedFrom(*c, attemptPoints)) continue;
                attempt.push_back(*c);
                attemptPoints.push_back({c->x, c->y});
            }
            // Greedy picking may get stuck short of the quota, so further shuffles are tried and
            // the largest result is kept. Among equals the earlier one stays: sizes 38, 40, 40
            // keep the second attempt.
            if (a == 0 || attempt.size() > kept.size()) kept = std::move(attempt);
            if (kept.size() == wanted) break;
        }
        // The kept picks join `picked` only now, so failed attempts leave no trace, while later
        // groves must keep their distance from these.
        for (const auto& c : kept) {
            picks.groves[g].push_back(c);
            picked.push_back({c.x, c.y});
        }
    }
    return picks;
}

std::vector<ForestDensePlacement::Candidate>
ForestSlotGeneration::denseCandidates(const ForestLayoutTemplate& layoutTemplate,
                                      const ForestValidationSet& validation, std::int64_t seed) {
    const auto& groves = layoutTemplate.growableAreas;
    std::vector<ForestDensePlacement::Candidate> candidates;
    // The search below starts from grove 0, so it needs at least one grove.
    if (groves.empty()) return candidates;
    for (std::int64_t row = 0; row < latticeSize; ++row) {
        for (std::int64_t column = 0; column < latticeSize; ++column) {
            auto point = latticePoint(seed, row, column);
            // Tested under the shrub role, whereas the grove candidates are tested under the tree
            // role.
            if (!onIsland(point) || !validation.isClear(ForestPlacementRole::shrub, point.x, point.y)) continue;
            std::int64_t areaIndex = 0;
            double nearest = groves[0].normalizedDistanceSquared(point.x, point.y);
            for (std::size_t g = 1; g < groves.size(); ++g) {
                double d2 = groves[g].normalizedDistanceSquared(point.x, point.y);
                // No limit of 1 applies here, so points outside every grove are assigned to the
                // nearest one and the fill can reach the land between them.
                if (d2 < nearest) {
                    areaIndex = static_cast<std::int64_t>(g);
                    nearest = d2;
                }
            }
            candidates.push_back({row * latticeSize + column, point, areaIndex});
        }
    }
    return candidates;
}

ForestLayoutTemplate ForestSlotGeneration::filledTemplate(ForestLayoutTemplate layoutTemplate,
                                                          const ForestValidationSet& validation,
                                                          std::int64_t seed) {
    auto candidates = denseCandidates(layoutTemplate, validation, seed);
    auto& slots = layoutTemplate.treeSlots;
    // Surplus slots are cut off, so a template that was already filled is filled anew from its
    // grove slots.
    if (slots.size() > static_cast<std::size_t>(blueprintSlotCount)) slots.resize(blueprintSlotCount);
    auto retained = static_cast<std::int64_t>(slots.size());
    std::int64_t need = slotsPerTemplate - retained;

    // The retained slots go into the selection with their positions, since the new picks have to
    // share the ground with them.
    std::vector<ForestThemePoint> existing;
    existing.reserve(slots.size());
    for (const auto& slot : slots) existing.push_back({slot.x, slot.y});
    auto picks = ForestDensePlacement::select(candidates, need, seed, existing, denseSpacing);
    require(static_cast<std::int64_t>(picks.size()) == need, "dense placement found too few slots");
    auto ordered = ForestDensePlacement::orderedByArea(picks, layoutTemplate);
    // A pick missing from the ordered list would leave the template short of its full slot count.
    require(ordered.size() == picks.size(), "a dense slot lost its grove");

    // Numbering follows the order by area and continues after the retained slots: with 200 of 500
    // kept, the new ones are 201 to 500.
    std::int64_t number = retained;
    for (const auto& pick : ordered)
        slots.push_back(makeSlot(layoutTemplate.id, ++number, pick.point,
                                 layoutTemplate.growableAreas[pick.areaIndex].id, seed));
    return layoutTemplate;
}

ForestLayoutTemplate ForestLayoutCatalog::makeBaseTemplate() {
    auto layout = emptyBaseTemplate();
    // Must be built before the next line moves the layout away.
    ForestValidationSet validation(layout);
    return baseTemplate(std::move(layout), validation, clearingVariants().front().seed);
}

ForestLayoutTemplate ForestLayoutCatalog::makeVariantTemplate(const ForestClearingVariantDefinition& variant,
                                                              const ForestLayoutTemplate& base) {
    // Builds just the one map needed for fitting, where `makeTemplates` takes it from the
    // variant's validation set.
    return variantTemplate(variant, base, placementMap(emptyVariantTemplate(variant, base), fittingGrid));
}

std::vector<ForestLayoutTemplate> ForestLayoutCatalog::makeTemplates() {
    const auto& variants = clearingVariants();
    // Checked first because `front()` on an empty list is undefined.
    require(!variants.empty(), "there are no clearing variants");

    // Each template's validation set serves twice: for its grove slots (the first template) or
    // its fitting (the others, whose fitting map is one of its maps), and for the dense fill.
    auto first = emptyBaseTemplate();
    // Grows in step with `templates`, so the same index finds a template and its validation set.
    std::vector<ForestValidationSet> validation{ForestValidationSet(first)};
    std::vector<ForestLayoutTemplate> templates{baseTemplate(std::move(first), validation[0], variants.front().seed)};
    // Variants copy the first template while it holds nothing but its grove slots. Filling it
    // before this loop would hand the dense slots on to them as well.
    for (std::size_t v = 1; v < variants.size(); ++v) {
        validation.emplace_back(emptyVariantTemplate(variants[v], templates.front()));
        templates.push_back(variantTemplate(variants[v], templates.front(), validation.back().map(fittingGrid)));
    }
    for (std::size_t t = 0; t < templates.size(); ++t)
        templates[t] = ForestSlotGeneration::filledTemplate(std::move(templates[t]), validation[t],
                                                            seedOf(templates[t].id));
    return templates;
}

} // namespace orvane

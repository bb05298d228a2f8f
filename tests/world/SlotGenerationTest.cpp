/*
 * Pins how tree slots are generated, because their positions, names and order must not drift. The
 * early tests take single steps such as lattice points and width scales; the middle ones check the
 * finished templates, both against a rebuild and against a stored list of 2000 slots. The last two
 * follow the blueprint path: lattice points become candidates when they lie in a grove and are
 * clear on the validation maps, and the picker then chooses among the candidates by quota and
 * spacing.
 */
#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/ForestSlotGeneration.h"
#include "world/layout/ForestValidationSet.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace slot_generation_test {

using namespace orvane;

namespace {

const std::vector<ForestLayoutTemplate>& templates() { return ForestLayoutCatalog::templates(); }

// Seventeen significant digits are enough to tell any two doubles apart, so comparing these lines
// as text is an exact comparison. A slot without a priority prints -1.
std::string slotLine(const ForestSpawnPoint& s) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s %.17g %.17g %s %lld %.17g", s.id.c_str(), s.x, s.y, s.zoneId.c_str(),
                  static_cast<long long>(s.priority.value_or(-1)), s.treeWidthScale);
    return buffer;
}

// Builds a candidate in row 0 of grove 0. The column also serves as the tie breaker, and the tests
// use it to recognise which candidate was picked.
ForestBlueprintCandidate candidate(std::int64_t column, double x, double y, double score) {
    return {0, column, x, y, 0, score, static_cast<std::uint64_t>(column)};
}

} // namespace

TEST(ForestSlotGeneration, LatticePointsOfTheSeeds) {
    struct Case {
        std::int64_t seed, row, column;
        double x, y;
    };
    // Each expected point lies inside its own cell of a 48 × 48 grid: column 24 covers 0.5 to
    // about 0.5208, and its x is 0.5076. The comparison is exact, so even a reordered
    // floating-point sum can fail it.
    for (const auto& c : std::vector<Case>{
             {11, 0, 0, 0.0045750666666666655, 0.005699466666666666},
             {11, 24, 24, 0.5076362666666666, 0.5099162666666667},
             {11, 47, 47, 0.9851169333333334, 0.9884253333333334},
             {29, 0, 1, 0.0282524, 0.005937066666666667},
         }) {
        auto p = ForestSlotGeneration::latticePoint(c.seed, c.row, c.column);
        EXPECT_EQ(p.x, c.x) << c.seed << " " << c.row << " " << c.column;
        EXPECT_EQ(p.y, c.y) << c.seed << " " << c.row << " " << c.column;
    }
}

TEST(ForestSlotGeneration, WidthScales) {
    // Read as hundredths above 0.90, the first three values are 19, 9 and 20: each slot adds 11
    // modulo 21, and 19 + 11 = 30 leaves 9. The factor therefore stays between 0.90 and 1.10.
    const auto& first = templates()[0].treeSlots;
    for (auto [n, scale] : std::vector<std::pair<int, double>>{
             {1, 1.09}, {2, 0.99}, {3, 1.1}, {200, 0.93}, {201, 1.04}, {500, 0.96}})
        EXPECT_DOUBLE_EQ(first[n - 1].treeWidthScale, scale) << "slot " << n;
    // 37 × 29 and 37 × 71 differ by a multiple of 21.
    for (std::size_t i = 0; i < 500; ++i)
        ASSERT_EQ(templates()[1].treeSlots[i].treeWidthScale, templates()[3].treeSlots[i].treeWidthScale) << i;
    // The magnitude is taken before the remainder, and extreme numbers wrap instead of overflowing.
    EXPECT_DOUBLE_EQ(ForestSlotGeneration::treeWidthScale(-10, 0), 0.95);
    // INT64_MIN has no positive counterpart in its own type, so a plain negation would overflow.
    // The expected 0.90 stands for a remainder of zero.
    EXPECT_DOUBLE_EQ(ForestSlotGeneration::treeWidthScale(INT64_MIN, INT64_MIN), 0.9);
}

TEST(ForestSlotGeneration, SlotsNumberedAndNamedPerTemplate) {
    ASSERT_EQ(templates().size(), 4u);
    for (const auto& layout : templates()) {
        ASSERT_EQ(layout.treeSlots.size(), 500u) << layout.id;
        std::set<std::string> ids;
        for (std::size_t i = 0; i < 500; ++i) {
            const auto& slot = layout.treeSlots[i];
            // Priorities count from 1, while the index handed to isValidTreeSlot counts from 0.
            // The id carries the priority padded to three digits, so index 0 is tree-001.
            EXPECT_EQ(slot.priority, static_cast<std::int64_t>(i + 1));
            EXPECT_EQ(slot.radius, 0.025);
            EXPECT_EQ(slot.allowedTypes, std::vector<ObjectType>{ObjectType::tree});
            EXPECT_EQ(slot.coordinateSpace, ForestSpawnCoordinateSpace::surface);
            EXPECT_TRUE(layout.isValidTreeSlot(slot, static_cast<std::int64_t>(i))) << slot.id;
            ids.insert(slot.id);
        }
        // The set drops repeats, so 500 entries mean that no id occurs twice.
        EXPECT_EQ(ids.size(), 500u);
        EXPECT_EQ(layout.treeSlots[0].id, layout.id + "/tree-001");
        EXPECT_EQ(layout.treeSlots[499].id, layout.id + "/tree-500");
        EXPECT_EQ(layout.treeSlots[0].zoneId, layout.id + "/grove-northwest");
        EXPECT_EQ(layout.treeSlots[1].zoneId, layout.id + "/grove-northeast");
        EXPECT_EQ(layout.treeSlots[100].zoneId, layout.id + "/grove-northwest");
        EXPECT_EQ(layout.treeSlots[199].zoneId, layout.id + "/grove-southwest");
    }
}

TEST(ForestSlotGeneration, VariantsRenameTheBaseSlots) {
    const auto& base = templates()[0].treeSlots;
    const auto& mirrored = templates()[1].treeSlots;
    // Cuts the layout id off and keeps the slash, turning "woodland-clearing/grove-northwest" into
    // "/grove-northwest", so that zones of different templates can be compared.
    auto grove = [](const std::string& zone) { return zone.substr(zone.find('/')); };
    // Only the first 200 slots are compared, which is as many as makeBaseTemplate produces.
    // Positions are left out, since a variant has to keep just the number, priority and grove.
    for (std::size_t i = 0; i < 200; ++i) {
        EXPECT_EQ(mirrored[i].id, "winding-path" + base[i].id.substr(std::string("woodland-clearing").size()));
        EXPECT_EQ(mirrored[i].priority, base[i].priority);
        EXPECT_EQ(grove(mirrored[i].zoneId), grove(base[i].zoneId));
    }
    // The interleaving: the first 100 cycle through the four groves, the last five are southwest.
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(grove(base[i].zoneId), grove(templates()[0].growableAreas[i % 4].id)) << i;
    for (std::size_t i = 195; i < 200; ++i) EXPECT_EQ(grove(base[i].zoneId), "/grove-southwest");
}

TEST(ForestSlotGeneration, BuildingTwiceGivesTheSameTemplates) {
    // Built afresh rather than read from the catalog, so any dependence on state left by an
    // earlier build would show as a difference.
    auto base = ForestLayoutCatalog::makeBaseTemplate();
    ASSERT_EQ(base.treeSlots.size(), 200u);
    EXPECT_EQ(std::vector(templates()[0].treeSlots.begin(), templates()[0].treeSlots.begin() + 200), base.treeSlots);
    // Entry 2 of the variants must become template 2: both lists have to keep the same order.
    auto variant = ForestLayoutCatalog::makeVariantTemplate(ForestLayoutCatalog::clearingVariants()[2], base);
    EXPECT_EQ(std::vector(templates()[2].treeSlots.begin(), templates()[2].treeSlots.begin() + 200),
              variant.treeSlots);
    EXPECT_EQ(variant.reservedAreas, templates()[2].reservedAreas);
    EXPECT_EQ(variant.growableAreas, templates()[2].growableAreas);
    EXPECT_EQ(variant.displayName, "Woodland Clearing · Fine Path");
}

// The slots are stored as placements; a change to any formula moves trees in every user's forest.
TEST(ForestSlotGeneration, MatchesTheGoldenSlots) {
    std::ifstream file(orvane::test::sourceDirectory() / "fixtures/forest-slots.txt");
    ASSERT_TRUE(file) << "fixture missing";
    std::vector<std::string> expected;
    // Blank lines and lines starting with # are skipped, so the fixture can carry notes. The
    // remaining lines follow the catalog's order, 500 for each of four templates.
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#') expected.push_back(line);
    // Must stop the test on a mismatch, because the loop below indexes the list without checking
    // its end.
    ASSERT_EQ(expected.size(), 2000u);
    std::size_t k = 0;
    // The counter has already moved on when the message is printed, so the number is one-based
    // across all templates: slot 501 is the first of the second template.
    for (const auto& layout : templates())
        for (const auto& slot : layout.treeSlots) ASSERT_EQ(slotLine(slot), expected[k++]) << "slot " << k;
}

TEST(ForestSlotGeneration, BlueprintCandidatesLieInGrovesAndClear) {
    auto layout = ForestLayoutCatalog::makeBaseTemplate();
    // Cleared before the validation set is built, so that none of the base slots goes into it.
    layout.treeSlots.clear();
    ForestValidationSet validation(layout);
    auto candidates = ForestSlotGeneration::blueprintCandidates(layout, validation, 11);
    ASSERT_FALSE(candidates.empty());
    for (const auto& c : candidates) {
        // (0, 0) is off the island bounds, (24, 24) in the central clearing.
        EXPECT_FALSE(c.row == 0 && c.column == 0);
        EXPECT_FALSE(c.row == 24 && c.column == 24);
        const auto& grove = layout.growableAreas[c.areaIndex];
        double d2 = grove.normalizedDistanceSquared(c.x, c.y);
        EXPECT_LE(d2, 1);
        for (std::int64_t g = 0; g < c.areaIndex; ++g)
            EXPECT_GT(layout.growableAreas[g].normalizedDistanceSquared(c.x, c.y), d2) << "an earlier grove wins ties";
        // The score is the squared distance plus a spread of at most 0.08 taken from the tie
        // breaker. With a tie breaker of 5000 and a distance of 0.25 it is 0.5 × 0.08 + 0.25 =
        // 0.29.
        EXPECT_EQ(c.radialScore, (static_cast<double>(c.tieBreaker % 10001) / 10000) * 0.08 + d2);
        for (const auto& map : validation.maps())
            EXPECT_TRUE(map.canPlace(ForestPlacementRole::tree, c.x, c.y, 0.018));
    }
    // The shortcut of the validation set agrees with testing every map in full.
    for (std::int64_t i = 0; i < 48 * 48; i += 7) {
        auto p = ForestSlotGeneration::latticePoint(11, i / 48, i % 48);
        bool all = true;
        for (const auto& map : validation.maps()) all = all && map.canPlace(ForestPlacementRole::shrub, p.x, p.y, 0.018);
        EXPECT_EQ(validation.isClear(ForestPlacementRole::shrub, p.x, p.y), all) << i;
    }
}

TEST(ForestSlotGeneration, BlueprintPicksKeepTheirSpacing) {
    // Exactly 0.028 from the first pick is allowed; 0.0279 is not, in either pass.
    std::vector<ForestBlueprintCandidate> candidates{candidate(0, 0, 0, 0.1), candidate(1, 0.028, 0, 0.2),
                                                     candidate(2, 0, 0.0279, 0.3), candidate(3, 0, 0.5, 0.4)};
    // The quota of 25 cannot be met by four candidates. The picker returns the three that fit and
    // treats the shortfall as normal.
    auto picks = ForestSlotGeneration::pickBlueprintSlots(candidates, {25}, 11);
    ASSERT_EQ(picks.groves.size(), 1u);
    ASSERT_EQ(picks.groves[0].size(), 3u);
    EXPECT_EQ(picks.firstPassCounts[0], 3u);
    EXPECT_EQ(picks.groves[0][1].column, 1);
    EXPECT_EQ(picks.groves[0][2].column, 3);

    // The quota pass adds what the first pass left, spaced from every pick of any grove.
    std::vector<ForestBlueprintCandidate> crowded;
    // Thirty points on a grid of six columns and five rows, 0.1 apart, so spacing never rules one
    // out and only the quota limits the picks.
    for (int k = 0; k < 30; ++k) crowded.push_back(candidate(k, 0.1 * (k % 6), 0.1 * (k / 6), k));
    crowded.push_back(candidate(40, 0.01, 0.0, 100)); // too near the grove's first pick
    auto quota = ForestSlotGeneration::pickBlueprintSlots(crowded, {28}, 11);
    EXPECT_EQ(quota.firstPassCounts[0], 25u);
    ASSERT_EQ(quota.groves[0].size(), 28u);
    // The first pass stops at 25, leaving five of the grid points for three places. Which three
    // are taken is left open, but column 40, only 0.01 from the first pick, must not be among
    // them.
    for (std::size_t i = 25; i < 28; ++i) {
        EXPECT_GE(quota.groves[0][i].column, 25);
        EXPECT_LT(quota.groves[0][i].column, 30);
    }
}

} // namespace slot_generation_test

/*
 * Checks the scenery of each forest layout: a path image, a water well as landmark and up to 128
 * decorations. Candidate points come from a jittered lattice and then from the four edges, and
 * terrain and trees limit which of them may hold a shrub or a smaller decoration. Blueprints, a
 * fixed sequence of kinds and images, then claim candidates one by one until one finds no match.
 * The tests take these stages separately, then the finished environments, and end with a fixture
 * holding every slot. A change in an early stage can therefore fail several tests at once.
 */
#include "world/dressing/ForestEnvironmentCatalog.h"
#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/ForestValidationSet.h"
#include "world/terrain/ForestPlacementRole.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace environment_test {

using namespace orvane;

namespace {

using Catalog = ForestEnvironmentCatalog;

// Returned by reference, because a later test compares addresses to see which shared environment a
// lookup gave.
const std::vector<ForestLayoutEnvironment>& environments() { return Catalog::environments(); }

std::string slotLine(const ForestDecorationSlot& s) {
    char buffer[512];
    // Seventeen significant digits identify a double exactly, so equal lines mean equal
    // coordinates to the last bit. The field order is the format of the fixture's lines. The
    // temporary string around toString lives until snprintf returns, which keeps its c_str pointer
    // valid.
    std::snprintf(buffer, sizeof buffer, "%s %s %s %.17g %.17g %.17g %lld %lld", s.id.c_str(),
                  std::string(toString(s.kind)).c_str(), s.assetPath.c_str(), s.x, s.y, s.widthScale,
                  static_cast<long long>(s.depthPriority), static_cast<long long>(s.revealAtTreeCount));
    return buffer;
}

} // namespace

TEST(ForestEnvironmentCatalog, ScatterPointsOfTheWorkedExample) {
    EXPECT_EQ(Catalog::scatterHash(0), 0u);
    // Negative and extreme inputs matter because a signed remainder could turn negative and push
    // the jitter below its range.
    for (auto v : {INT64_MIN, std::int64_t{-1}, INT64_MAX}) {
        double j = Catalog::scatterJitter(v);
        EXPECT_TRUE(j >= -0.009 && j <= 0.009) << v;
    }
    struct Case {
        const char* name;
        ForestThemePoint point, expected;
    };
    // The lattice arguments are the seed, the points per side, then key / side and key % side: key
    // 27 is 1 and 1, as 27 = 1 × 26 + 1.
    for (const auto& c : std::vector<Case>{
             {"key 0", Catalog::latticePoint(113, 26, 0, 0), {0.0793002, 0.0691014}},
             {"key 27", Catalog::latticePoint(113, 26, 1, 1), {0.1028728, 0.1051192}},
             {"north k 0", Catalog::edgePoint(113, ForestTerrainDirection::north, 0), {0.07547385, 0.02481793}},
         }) {
        EXPECT_NEAR(c.point.x, c.expected.x, 5e-9) << c.name;
        EXPECT_NEAR(c.point.y, c.expected.y, 5e-9) << c.name;
    }
    // The sides mirror the same along/across pair.
    auto north = Catalog::edgePoint(113, ForestTerrainDirection::north, 7);
    // The seeds are lowered by 1, 3 and 2 so that these sides draw the same pair as north does
    // with 113. North's x runs along its side and its y measures the distance inward.
    auto east = Catalog::edgePoint(113 - 1, ForestTerrainDirection::east, 7);
    auto west = Catalog::edgePoint(113 - 3, ForestTerrainDirection::west, 7);
    auto south = Catalog::edgePoint(113 - 2, ForestTerrainDirection::south, 7);
    EXPECT_EQ(east.x, 1 - north.y);
    EXPECT_EQ(east.y, north.x);
    EXPECT_EQ(south.x, north.x);
    EXPECT_EQ(south.y, 1 - north.y);
    EXPECT_EQ(west.x, north.y);
    EXPECT_EQ(west.y, north.x);
}

TEST(ForestEnvironmentCatalog, BlueprintsAndTheirImages) {
    auto blueprints = Catalog::decorationBlueprints("woodland-clearing");
    ASSERT_EQ(blueprints.size(), 128u);
    using K = ForestDecorationKind;
    // The kinds take turns in a cycle of five, so the sixth blueprint is a shrub again.
    std::vector<K> opening;
    for (std::size_t i = 0; i < 7; ++i) opening.push_back(blueprints[i].kind);
    EXPECT_EQ(opening, (std::vector<K>{K::shrub, K::grass, K::flower, K::mushroom, K::stone, K::shrub, K::grass}));
    // The first group is 48 long and ends in six grasses, so the turn order does not last to the
    // end of a group.
    for (std::size_t i = 42; i < 48; ++i) EXPECT_EQ(blueprints[i].kind, K::grass) << i;
    // Image numbers continue across groups: the second group's first shrub is shrub index 8
    // (file 01), its first mushroom index 4 (file 02).
    EXPECT_EQ(blueprints[48].assetPath, "assets/focus-forest-cozy-v2/environment/shrubs/shrub-01.png");
    // The cycle restarts with the second group at 48, which makes 51 its fourth blueprint, a
    // mushroom.
    EXPECT_EQ(blueprints[51].kind, K::mushroom);
    EXPECT_EQ(blueprints[51].assetPath, "assets/focus-forest-cozy-v2/environment/mushrooms/mushroom-02.png");

    std::map<K, int> counts;
    for (const auto& b : blueprints) ++counts[b.kind];
    // 48 + 32 + 20 + 8 + 20 = 128: the grouping changes the mix of kinds but not the total.
    EXPECT_EQ(counts, (std::map<K, int>{{K::shrub, 48}, {K::grass, 32}, {K::flower, 20}, {K::mushroom, 8}, {K::stone, 20}}));
    // A layout without a clearing variant gets one group of 128.
    counts.clear();
    for (const auto& b : Catalog::decorationBlueprints("elsewhere")) ++counts[b.kind];
    EXPECT_EQ(counts, (std::map<K, int>{{K::shrub, 32}, {K::grass, 36}, {K::flower, 24}, {K::mushroom, 12}, {K::stone, 24}}));

    struct Case {
        K kind;
        std::int64_t index;
        const char* path;
    };
    // The image number is the index modulo the number of images, plus one. Mushrooms have three
    // images, so 5 gives 5 % 3 + 1 = 3; flowers have four, so 7 gives 4. Index -1 wraps round to
    // the last shrub image instead of giving a file number of zero.
    for (const auto& c : std::vector<Case>{{K::mushroom, 3, "mushrooms/mushroom-01.png"},
                                           {K::mushroom, 5, "mushrooms/mushroom-03.png"},
                                           {K::flower, 7, "flowers/flower-04.png"},
                                           {K::stone, 8, "stones/stone-01.png"},
                                           {K::grass, 1, "grass/grass-02.png"},
                                           {K::shrub, -1, "shrubs/shrub-04.png"}})
        EXPECT_EQ(Catalog::decorationAssetPath(c.kind, c.index),
                  std::string("assets/focus-forest-cozy-v2/environment/") + c.path);
}

TEST(ForestEnvironmentCatalog, EnvironmentsOfTheFourLayouts) {
    ASSERT_EQ(environments().size(), 4u);
    const auto& variants = ForestLayoutCatalog::clearingVariants();
    // Environments and clearing variants are matched by position, so both lists must keep the same
    // order.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& e = environments()[i];
        EXPECT_EQ(e.id, variants[i].id);
        EXPECT_EQ(e.pathAssetPath, "assets/focus-forest-cozy-v2/paths/" + e.id + ".png");
        EXPECT_TRUE(e.surfaceFeatures.empty());
        // The landmark is the common well with its id replaced; comparing whole objects covers the
        // remaining fields too.
        auto well = Catalog::waterWell();
        well.id = e.id + "/landmark";
        EXPECT_EQ(e.landmark, well);
        EXPECT_EQ(e.landmark.x, 5.0 / 7);
        EXPECT_EQ(e.landmark.y, 479.0 / 840);
        EXPECT_EQ(e.decorationSlots.size(), 128u) << e.id;
    }
    // Comparing addresses shows that the lookup hands out the shared entry and not a copy. Ids
    // match by exact case, and an empty or unknown id gets the first environment.
    EXPECT_EQ(&Catalog::environment("twin-groves"), &environments()[2]);
    for (const char* id : {"", "Twin-Groves", "nowhere"}) EXPECT_EQ(&Catalog::environment(id), &environments()[0]) << id;
}

TEST(ForestEnvironmentCatalog, SlotsAreNumberedSizedAndRevealedInOrder) {
    for (const auto& e : environments()) {
        auto blueprints = Catalog::decorationBlueprints(e.id);
        // The base shrub width depends on the layout, and the first one uses the larger value.
        double shrubBase = e.id == "woodland-clearing" ? 0.031 : 0.025;
        for (std::size_t b = 0; b < e.decorationSlots.size(); ++b) {
            const auto& s = e.decorationSlots[b];
            char id[64];
            // Numbers count from one and are padded to three digits: index 0 becomes detail-001
            // with depth priority 1.
            std::snprintf(id, sizeof id, "%s/detail-%03zu", e.id.c_str(), b + 1);
            EXPECT_EQ(s.id, id);
            EXPECT_EQ(s.depthPriority, static_cast<std::int64_t>(b + 1));
            EXPECT_EQ(s.kind, blueprints[b].kind);
            EXPECT_EQ(s.assetPath, blueprints[b].assetPath);
            // 48 slots show from the start and 20 more at each of 25, 50, 75 and 100 trees: 48 + 4
            // × 20 = 128.
            EXPECT_EQ(s.revealAtTreeCount, b < 48 ? 0 : b < 68 ? 25 : b < 88 ? 50 : b < 108 ? 75 : 100) << s.id;
            if (s.kind == ForestDecorationKind::shrub) {
                // The size factor runs from 0.90 to 1.10; the tiny margin absorbs rounding in the
                // products.
                EXPECT_GE(s.widthScale, 0.90 * shrubBase - 1e-12) << s.id;
                EXPECT_LE(s.widthScale, 1.10 * shrubBase + 1e-12) << s.id;
            }
        }
    }
    const auto& first = environments()[0].decorationSlots.front();
    EXPECT_EQ(first.kind, ForestDecorationKind::shrub);
    // 16 / 100 + 0.90 = 1.06, and 1.06 × 0.031 is about 0.0329. The comparison is exact, so
    // regrouping the formula could already fail it in the last bit.
    EXPECT_EQ(first.widthScale, (16.0 / 100 + 0.90) * 0.031);
}

TEST(ForestEnvironmentCatalog, VisibleSlotsGrowWithTheForest) {
    const auto& e = environments()[1];
    auto count = [&](std::int64_t trees) { return e.visibleDecorationSlots(trees).size(); };
    // A negative count still shows the slots that need no trees. The thresholds are inclusive: 24
    // trees add nothing, the 25th adds twenty slots.
    EXPECT_EQ(count(-5), 48u);
    EXPECT_EQ(count(24), 48u);
    EXPECT_EQ(count(25), 68u);
    EXPECT_EQ(count(99), 108u);
    EXPECT_EQ(count(100), 128u);
    EXPECT_EQ(count(INT64_MAX), 128u);
    auto visible = e.visibleDecorationSlots(60);
    // 60 trees pass the thresholds 0, 25 and 50, so 48 + 20 + 20 = 88 slots show. They are a
    // prefix of the full list, in the same order.
    EXPECT_EQ(std::vector(e.decorationSlots.begin(), e.decorationSlots.begin() + 88), visible);
}

TEST(ForestEnvironmentCatalog, DecorationsKeepClearOfTreesTerrainAndWell) {
    for (const auto& e : environments()) {
        const auto& layout = *ForestLayoutCatalog::layout(e.id);
        // A spot must pass each map in the set, not just one; the failure message names the map by
        // its column count.
        ForestValidationSet maps(e.id, layout.reservedAreas, layout.growableAreas, Catalog::waterWell());
        std::set<std::pair<double, double>> positions;
        bool anyEdge = false;
        for (const auto& s : e.decorationSlots) {
            bool shrub = s.kind == ForestDecorationKind::shrub;
            for (const auto& map : maps.maps())
                ASSERT_TRUE(shrub ? map.canPlace(ForestPlacementRole::shrub, s.x, s.y, 0.01)
                                  : map.canPlace(ForestPlacementRole::decoration, s.x, s.y, 0.004))
                    << s.id << " on " << map.columns;
            // Clearance is checked against the first 200 of the layout's tree slots, not all 500.
            for (std::size_t t = 0; t < 200; ++t)
                ASSERT_GE(std::hypot(s.x - layout.treeSlots[t].x, s.y - layout.treeSlots[t].y), 0.025) << s.id;
            // insert reports false for a position already present, which would mean that two
            // blueprints claimed one candidate.
            EXPECT_TRUE(positions.insert({s.x, s.y}).second) << s.id << " shares a candidate";
            // A y below 0.06 lies in the strip along the north side, which shows that edge
            // candidates reach the result and not just the inner lattice.
            anyEdge = anyEdge || s.y < 0.06;
        }
        EXPECT_TRUE(anyEdge) << e.id;
    }
}

TEST(ForestEnvironmentCatalog, CandidatesOfALayout) {
    auto candidates = Catalog::decorationCandidates("woodland-clearing", 113, Catalog::waterWell());
    ASSERT_FALSE(candidates.empty());
    std::int64_t previous = -1;
    for (const auto& c : candidates) {
        // Strictly rising keys also rule out duplicates, while gaps are allowed where a point was
        // dropped.
        EXPECT_GT(c.key, previous) << "inner first, then edges in side order";
        previous = c.key;
        // Keys 0 to 675 are the 26 × 26 lattice, and 676 to 755 are 20 points for each of four
        // sides. Key 697 gives (697 - 676) / 20 = 1, the side with enum value 1.
        if (c.key < 676) {
            EXPECT_FALSE(c.outerEdge);
            EXPECT_TRUE(c.allowsShrub || c.allowsDecoration);
        } else {
            ASSERT_LT(c.key, 756);
            EXPECT_EQ(c.outerEdge, static_cast<ForestTerrainDirection>((c.key - 676) / 20));
            EXPECT_FALSE(c.allowsShrub);
            EXPECT_TRUE(c.allowsDecoration);
        }
        EXPECT_GE(c.treeDistance, 0.025);
    }
    // The decoration radius stands in the clearing where the shrub radius may not.
    EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(),
                            [](const auto& c) { return c.allowsDecoration && !c.allowsShrub && !c.outerEdge; }));
    // The validation set's shortcut agrees with asking every map in full at the decoration radii.
    const auto& layout = ForestLayoutCatalog::templates()[1];
    ForestValidationSet maps(layout.id, layout.reservedAreas, layout.growableAreas, Catalog::waterWell());
    // 3 and 26 share no factor, so sampling every third key still reaches all 26 columns.
    for (std::int64_t key = 0; key < 676; key += 3) {
        auto p = Catalog::latticePoint(229, 26, key / 26, key % 26);
        for (auto [role, radius] : {std::pair{ForestPlacementRole::shrub, 0.01}, {ForestPlacementRole::decoration, 0.004}}) {
            bool all = true;
            for (const auto& map : maps.maps()) all = all && map.canPlace(role, p.x, p.y, radius);
            EXPECT_EQ(maps.isClear(role, p.x, p.y, radius), all) << key;
        }
    }
}

TEST(ForestEnvironmentCatalog, UnknownLayoutsAndExhaustedCandidates) {
    // No template, variant or terrain: the first template's slots, a 22 × 22 lattice, keys up to
    // 22 × 22 + 80.
    auto e = Catalog::makeEnvironment("elsewhere", 7, Catalog::waterWell(), {});
    EXPECT_EQ(e.id, "elsewhere");
    EXPECT_EQ(e.landmark.id, "elsewhere/landmark");
    EXPECT_EQ(e.pathAssetPath, "assets/focus-forest-cozy-v2/paths/elsewhere.png");
    EXPECT_FALSE(e.decorationSlots.empty());
    for (const auto& c : Catalog::decorationCandidates("elsewhere", 7, Catalog::waterWell())) EXPECT_LT(c.key, 564);
    for (const auto& s : e.decorationSlots) {
        if (s.kind == ForestDecorationKind::shrub) {
            // A layout without a template uses the smaller shrub base, like the three layouts
            // after the first.
            EXPECT_LE(s.widthScale, 1.10 * 0.025 + 1e-12);
        }
    }

    // An extreme seed wraps rather than overflowing.
    EXPECT_NO_THROW(Catalog::makeEnvironment("winding-path", INT64_MAX, Catalog::waterWell(), {}));
}

TEST(ForestEnvironmentCatalog, AssignmentRulesAndRunningOut) {
    using D = ForestTerrainDirection;
    auto candidate = [](std::int64_t key, double distance, bool shrub, bool decoration, std::optional<D> edge) {
        // A slot does not record its candidate's key, so the key is hidden in x: 701 becomes 0.701
        // and can be read back from the result.
        return Catalog::DecorationCandidate{static_cast<double>(key) / 1000, 0.5, key, distance, shrub, decoration, edge};
    };
    // Blueprints begin shrub, grass, flower, mushroom, stone. The shrub takes the candidate nearest
    // 0.034 from the trees, the grass (an edge turn) the north edge over the east one, the flower
    // the inner candidate, the mushroom what is left; the stone finds nothing and ends the list.
    auto slots = Catalog::decorationSlots("woodland-clearing", 113,
                                          {candidate(1, 0.05, true, true, std::nullopt),
                                           candidate(2, 0.030, true, false, std::nullopt),
                                           candidate(700, 0.2, false, true, D::east),
                                           candidate(701, 0.2, false, true, D::north)});
    // Key 1 is 0.016 away from 0.034 and key 2 just 0.004, so the shrub takes 2. The grass takes
    // 701 although 700 is the smaller key: the side ranks before the key.
    std::vector<std::int64_t> keys;
    // 701 / 1000 has no exact binary form, so the product is rounded; truncating could yield 700.
    for (const auto& s : slots) keys.push_back(std::llround(s.x * 1000));
    EXPECT_EQ(keys, (std::vector<std::int64_t>{2, 701, 1, 700}));
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots.back().id, "woodland-clearing/detail-004");
    EXPECT_EQ(slots.back().kind, ForestDecorationKind::mushroom);

    // Equally near shrub spots go to the smaller key; then the grass finds no spot for a
    // decoration and nothing more is placed, though a shrub spot is left.
    slots = Catalog::decorationSlots("winding-path", 229,
                                     {candidate(5, 0.04, true, false, std::nullopt),
                                      candidate(3, 0.04, true, false, std::nullopt)});
    // A blueprint without a candidate ends the list instead of being skipped, so the detail
    // numbers have no gaps.
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].x, 0.003);
    EXPECT_TRUE(Catalog::decorationSlots("forest-edge", 345, {}).empty());
}

// The decorations of every user's forest; a change to any formula shows here.
TEST(ForestEnvironmentCatalog, MatchesTheGoldenDecorations) {
    // The path starts at the source directory, so the working directory of the test run does not
    // matter.
    std::ifstream file(orvane::test::sourceDirectory() / "fixtures/forest-decorations.txt");
    ASSERT_TRUE(file) << "fixture missing";
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#') expected.push_back(line);
    // Four layouts of 128 slots. A short fixture stops here, before the loop indexes into it.
    ASSERT_EQ(expected.size(), 512u);
    std::size_t k = 0;
    // ASSERT_EQ evaluates its arguments once, so k++ advances one line per slot, and the message,
    // built afterwards, shows a one-based number. Environment order and slot order must both match
    // the fixture.
    for (const auto& e : environments())
        for (const auto& slot : e.decorationSlots) ASSERT_EQ(slotLine(slot), expected[k++]) << "slot " << k;
    // Catches the opposite case, where the environments yield fewer slots than the fixture has
    // lines.
    EXPECT_EQ(k, expected.size());
}

TEST(ForestDecorationKind, StringsMatchExactly) {
    // Each kind must survive the trip to text and back. Parsing is case-sensitive and returns no
    // value for unknown text rather than a default kind.
    for (auto kind : allForestDecorationKinds) EXPECT_EQ(forestDecorationKindFromString(toString(kind)), kind);
    EXPECT_FALSE(forestDecorationKindFromString("Shrub"));
    for (auto kind : {ForestSurfaceFeatureKind::path, ForestSurfaceFeatureKind::water, ForestSurfaceFeatureKind::clearing})
        EXPECT_EQ(forestSurfaceFeatureKindFromString(toString(kind)), kind);
    EXPECT_FALSE(forestSurfaceFeatureKindFromString("pond"));
}

} // namespace environment_test

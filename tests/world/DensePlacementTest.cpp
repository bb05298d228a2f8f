#include "world/layout/ForestDensePlacement.h"
#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/ForestSeededKey.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dense_placement_test {

using namespace orvane;

namespace {

using Candidate = ForestDensePlacement::Candidate;

std::vector<std::int64_t> idsOf(const std::vector<Candidate>& candidates) {
    std::vector<std::int64_t> ids;
    for (const auto& c : candidates) ids.push_back(c.id);
    return ids;
}

// One candidate at the centre of each of the 64 cells, numbered by its cell.
std::vector<Candidate> oneCandidatePerBucket() {
    std::vector<Candidate> candidates;
    for (std::int64_t b = 0; b < 64; ++b)
        candidates.push_back({b, {(static_cast<double>(b % 8) + 0.5) / 8, (static_cast<double>(b / 8) + 0.5) / 8}, 0});
    return candidates;
}

} // namespace

TEST(ForestDensePlacement, SeededKeys) {
    EXPECT_EQ(forestMix(0), 0u);
    EXPECT_EQ(forestMix(1), 1274126177u);
    EXPECT_EQ(forestSeededKey(0, 0), 0u);
    EXPECT_EQ(forestSeededKey(1, 0), forestMix(12345));
    EXPECT_EQ(forestSeededKey(0, 11) % 10001, 132u);
    // Negative numbers take part as their bit patterns, and the products wrap.
    EXPECT_EQ(forestSeededKey(static_cast<std::uint64_t>(std::int64_t{-1}), 0),
              forestMix(static_cast<std::uint64_t>(std::int64_t{-12345})));
    EXPECT_EQ(forestSeededKey(2, 5), forestMix(2 * 12345 + 5 * 1103515245ULL));
    // Bucket keys under s + 313 fold the offset into one constant.
    EXPECT_EQ(forestSeededKey(7, 11 + 313), forestMix(7 * 12345 + 11 * 1103515245ULL + 345400271685ULL));
}

TEST(ForestDensePlacement, SpreadBuckets) {
    struct Case {
        double x, y;
        std::int64_t bucket;
    };
    const Case cases[] = {
        {1.0, 0.0, 7}, {0.125, 0.0, 1}, {0.12499, 0.0, 0}, {0.0, 1.0, 56}, {1.5, -0.5, 7}, {0.5, 0.5, 36},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ForestDensePlacement::spreadBucket({c.x, c.y}), c.bucket) << c.x << "," << c.y;
}

TEST(ForestDensePlacement, SpreadOrderVisitsBucketsInSeededOrder) {
    // The first attempt of the first template's fill: seed 11, spacing 22 thousandths.
    auto order = ForestDensePlacement::spreadOrder(oneCandidatePerBucket(), 11 + 22 * 997);
    ASSERT_EQ(order.size(), 64u);
    auto visited = idsOf(order);
    visited.resize(8);
    EXPECT_EQ(visited, (std::vector<std::int64_t>{40, 41, 39, 43, 42, 46, 44, 45}));

    // Within a bucket the candidates go by their seeded key; across passes every bucket gives one.
    std::vector<Candidate> crowded;
    for (std::int64_t id = 0; id < 5; ++id) crowded.push_back({id, {0.05, 0.05}, 0});
    crowded.push_back({99, {0.95, 0.95}, 0});
    auto spread = ForestDensePlacement::spreadOrder(crowded, 3);
    ASSERT_EQ(spread.size(), 6u);
    auto firstPass = idsOf(spread);
    firstPass.resize(2);
    EXPECT_TRUE(std::count(firstPass.begin(), firstPass.end(), 99)) << "both buckets give one in the first pass";
    std::vector<std::int64_t> rest;
    for (const auto& c : spread)
        if (c.id != 99) rest.push_back(c.id);
    EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end(),
                               [](std::int64_t a, std::int64_t b) { return forestSeededLess(a, b, 3); }));
}

TEST(ForestDensePlacement, SelectionKeepsItsSpacing) {
    std::vector<Candidate> nothing;
    EXPECT_TRUE(ForestDensePlacement::select(oneCandidatePerBucket(), 0, 11, {}, 0.022).empty());
    EXPECT_TRUE(ForestDensePlacement::select(nothing, 5, 11, {}, 0.022).empty());

    // Exactly d from an existing point is far enough; any closer is not.
    std::vector<Candidate> pair{{1, {0.75, 0.5}, 0}, {2, {0.74, 0.6}, 0}};
    auto picks = ForestDensePlacement::select({pair[0]}, 1, 11, {{0.5, 0.5}}, 0.25);
    EXPECT_EQ(idsOf(picks), std::vector<std::int64_t>{1});
    EXPECT_TRUE(ForestDensePlacement::select({{3, {0.74, 0.5}, 0}}, 1, 11, {{0.5, 0.5}}, 0.25).empty());

    // Two candidates at one spot are never both picked.
    auto twins = ForestDensePlacement::select({{1, {0.3, 0.3}, 0}, {2, {0.3, 0.3}, 0}}, 2, 11, {}, 0.01);
    EXPECT_EQ(twins.size(), 1u);

    // A dense lattice around existing points: every pick keeps the spacing from all the others.
    std::vector<Candidate> lattice;
    for (std::int64_t i = 0; i < 40 * 40; ++i)
        lattice.push_back(
            {i, {0.02 + 0.024 * static_cast<double>(i % 40), 0.02 + 0.024 * static_cast<double>(i / 40)}, 0});
    std::vector<ForestThemePoint> existing{{0.5, 0.5}, {0.2, 0.7}};
    picks = ForestDensePlacement::select(lattice, 300, 47, existing, 0.05);
    EXPECT_GT(picks.size(), 100u);
    EXPECT_LE(picks.size(), 300u);
    for (std::size_t a = 0; a < picks.size(); ++a) {
        for (const auto& e : existing) {
            double dx = e.x - picks[a].point.x, dy = e.y - picks[a].point.y;
            EXPECT_GE(dx * dx + dy * dy, 0.05 * 0.05);
        }
        for (std::size_t b = 0; b < a; ++b) {
            double dx = picks[b].point.x - picks[a].point.x, dy = picks[b].point.y - picks[a].point.y;
            ASSERT_GE(dx * dx + dy * dy, 0.05 * 0.05) << a << " " << b;
        }
    }
    EXPECT_EQ(ForestDensePlacement::select(lattice, 300, 47, existing, 0.05), picks);
}

// A, B, C in a row: picking B first blocks both others, so an attempt finds two picks at best. The
// result is the first attempt that found two, in its own order.
TEST(ForestDensePlacement, ShortSelectionKeepsTheFirstBestAttempt) {
    std::vector<Candidate> row{{1, {0.1, 0.5}, 0}, {2, {0.2, 0.5}, 0}, {3, {0.3, 0.5}, 0}};
    auto picks = ForestDensePlacement::select(row, 3, 5, {}, 0.15);
    ASSERT_EQ(picks.size(), 2u);
    std::uint64_t base = 5 + 150 * 997;
    for (std::uint64_t a = 0; a < 64; ++a) {
        auto order = ForestDensePlacement::spreadOrder(row, static_cast<std::int64_t>(base + 7919 * a));
        if (order.front().id == 2) continue;
        std::vector<std::int64_t> expected;
        for (const auto& c : order)
            if (c.id != 2) expected.push_back(c.id);
        EXPECT_EQ(idsOf(picks), expected) << "attempt " << a;
        break;
    }
}

TEST(ForestDensePlacement, OrderedByAreaDealsGroveAfterGrove) {
    const auto& layout = ForestLayoutCatalog::templates()[0];
    // Grove 2 is centred at (0.23, 0.72) with radii 0.23 × 0.2.
    std::vector<Candidate> south{
        {5, {0.23, 0.80}, 2}, {6, {0.23, 0.72}, 2}, {7, {0.30, 0.72}, 2}, {4, {0.23, 0.64}, 2}};
    EXPECT_EQ(idsOf(ForestDensePlacement::orderedByArea(south, layout)), (std::vector<std::int64_t>{6, 7, 4, 5}));

    std::vector<Candidate> mixed{{10, {0.2, 0.32}, 0},  {11, {0.2, 0.40}, 0},  {12, {0.2, 0.45}, 0},
                                 {20, {0.73, 0.23}, 1}, {30, {0.23, 0.72}, 2}, {31, {0.23, 0.60}, 2},
                                 {99, {0.5, 0.5}, 4},   {98, {0.5, 0.5}, -1}};
    EXPECT_EQ(idsOf(ForestDensePlacement::orderedByArea(mixed, layout)),
              (std::vector<std::int64_t>{10, 20, 30, 11, 31, 12}));
}

} // namespace dense_placement_test

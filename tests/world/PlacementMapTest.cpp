/*
 * Tests where things may stand on the island and how tree slots are moved when they may not. Small
 * hand-built maps switch on one obstacle at a time: reserved areas, groves, the landmark or
 * terrain cells. A map of the first layout then shows them together. The placement rule comes
 * first because the free sample points are those it accepts for trees, and the fitting of spawn
 * points picks its new places from these samples.
 */
#include "world/layout/ForestLayoutCatalog.h"
#include "world/terrain/ForestPlacementMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace placement_map_test {

using namespace orvane;

namespace {

using Role = ForestPlacementRole;
using Surface = ForestPlacementSurfaceKind;

// Only the position varies between tests, since it decides the clearance around the landmark.
ForestLandmarkSlot landmarkAt(double x, double y) {
    return {"test/landmark", "assets/focus-forest-cozy-v2/landmarks/water-well.png", x, y, 0.052, 0};
}

ForestSpawnPoint slotAt(std::string id, double x, double y, std::int64_t priority) {
    return {std::move(id), x, y, "z", {ObjectType::tree}, 0.025, ForestSpawnCoordinateSpace::surface, priority, 1.0};
}

// The first clearing on 20 × 20, as the slot generation tests it.
ForestPlacementMap woodlandMap() {
    // Built through forLayout, which also fills in terrain cells; the maps put together by hand in
    // the tests start without any.
    const auto& layout = ForestLayoutCatalog::templates()[0];
    return ForestPlacementMap::forLayout(layout.id, 20, 20, layout.reservedAreas, layout.growableAreas,
                                         landmarkAt(5.0 / 7, 479.0 / 840));
}

// Lists the corners in order round the shape, as the point-in-polygon test needs; crossed corners
// would enclose a different area.
ForestReservedArea square(std::string id, ForestReservedArea::Kind kind, double x0, double y0, double x1, double y1) {
    return {std::move(id), kind, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

} // namespace

TEST(ForestPlacementMap, RolesDifferInWhatBlocksThem) {
    const auto& layout = ForestLayoutCatalog::templates()[0];
    // The clearing is the only reserved area here, and there is neither terrain nor landmark. Its
    // centre therefore shows which roles a clearing turns away: trees and shrubs, but not
    // decorations.
    ForestPlacementMap clearingOnly{"open", 20, 20, {}, {layout.reservedAreas[0]}, layout.growableAreas, std::nullopt};
    auto centre = ForestLayoutCatalog::clearingCenter;
    EXPECT_TRUE(clearingOnly.canPlace(Role::decoration, centre.x, centre.y, 0.018));
    EXPECT_FALSE(clearingOnly.canPlace(Role::shrub, centre.x, centre.y, 0.018));
    EXPECT_FALSE(clearingOnly.canPlace(Role::tree, centre.x, centre.y, 0.018));

    ForestPlacementMap empty{"open", 20, 20, {}, {}, {}, std::nullopt};
    struct Case {
        double x, y;
        bool tree, shrub, decoration;
    };
    // Trees keep a margin of 0.02, with the limits allowed, while shrubs and decorations may go up
    // to the island's edge. NaN is refused for all three roles.
    const Case cases[] = {
        {0.01, 0.5, false, true, true}, // inside the island but outside the trees' margin
        {0.5, 0.99, false, true, true},   {0.02, 0.98, true, true, true},           {-0.01, 0.5, false, false, false},
        {0.5, 1.01, false, false, false}, {std::nan(""), 0.5, false, false, false},
    };
    for (const auto& c : cases) {
        // Radius 0 reduces the footprint to the point itself, so the limits are tested without any
        // reach.
        EXPECT_EQ(empty.canPlace(Role::tree, c.x, c.y, 0), c.tree) << c.x << "," << c.y;
        EXPECT_EQ(empty.canPlace(Role::shrub, c.x, c.y, 0), c.shrub) << c.x << "," << c.y;
        EXPECT_EQ(empty.canPlace(Role::decoration, c.x, c.y, 0), c.decoration) << c.x << "," << c.y;
    }

    // Groves bind trees only.
    ForestPlacementMap groves{"open", 20, 20, {}, {}, layout.growableAreas, std::nullopt};
    // This point lies in no grove, so the tree is refused and the shrub isn't. Without groves, as
    // in the map above, trees aren't bound to any.
    EXPECT_FALSE(groves.canPlace(Role::tree, 0.5, 0.05, 0));
    EXPECT_TRUE(groves.canPlace(Role::shrub, 0.5, 0.05, 0));
    EXPECT_TRUE(groves.canPlace(Role::tree, 0.2, 0.32, 0));
}

// A distance equal to radius plus 0.075 still blocks. For radius 0.018 the limit is 0.093, and the
// very next double above it is free.
TEST(ForestPlacementMap, LandmarkClearanceIsStrict) {
    for (double radius : {0.0, 0.018, 0.125}) {
        double limit = radius + 0.075;
        // With the landmark at x = 0 and the same y, the distance is simply x, so no rounding
        // blurs the comparison at the limit.
        ForestPlacementMap map{"open", 20, 20, {}, {}, {}, landmarkAt(0.0, 0.5)};
        EXPECT_FALSE(map.canPlace(Role::decoration, limit, 0.5, radius)) << radius;
        EXPECT_TRUE(map.canPlace(Role::decoration, std::nextafter(limit, 1.0), 0.5, radius)) << radius;
    }
}

TEST(ForestPlacementMap, FootprintTestsThirteenPointsAgainstReservedAreas) {
    // A radius of zero or less leaves the centre as the only sample.
    EXPECT_EQ(footprintSamplePoints(0.5, 0.5, 0).size(), 1u);
    EXPECT_EQ(footprintSamplePoints(0.5, 0.5, -1).size(), 1u);
    auto footprint = footprintSamplePoints(0.5, 0.5, 0.1);
    // The centre comes first, followed by 12 points on the circle, one every 30°.
    ASSERT_EQ(footprint.size(), 13u);
    EXPECT_EQ(footprint[0], (ForestThemePoint{0.5, 0.5}));
    EXPECT_EQ(footprint[1], (ForestThemePoint{0.6, 0.5}));
    // Entry 4 is the ring's point 3, a quarter turn round. It is computed with cos and sin,
    // because the cosine of the rounded angle isn't quite 0.
    double a = (3.0 / 12) * 3.141592653589793 * 2;
    EXPECT_EQ(footprint[4], (ForestThemePoint{0.5 + 0.1 * std::cos(a), 0.5 + 0.1 * std::sin(a)}));

    // A strip east of the point: the point is outside; its footprint reaches in.
    ForestPlacementMap map{
        "open", 20, 20, {}, {square("strip", ForestReservedArea::Kind::path, 0.51, 0.4, 0.6, 0.6)}, {}, std::nullopt};
    EXPECT_TRUE(map.canPlace(Role::decoration, 0.5, 0.5, 0));
    // The ring's first point is at 0.5 + 0.018 = 0.518, past the strip's edge at 0.51, so the
    // footprint touches although its centre doesn't.
    EXPECT_FALSE(map.canPlace(Role::decoration, 0.5, 0.5, 0.018));

    ForestPlacementMap line{"open", 20,          20, {}, {{"line", ForestReservedArea::Kind::water, {{0, 0}, {1, 1}}}},
                            {},     std::nullopt};
    // The point lies right on the line, yet an area of two corners encloses nothing and blocks
    // nothing.
    EXPECT_TRUE(line.canPlace(Role::shrub, 0.5, 0.5, 0.018));
}

// The distance runs to the nearest point of the cell's square, not to its middle, and touching
// counts as contact.
TEST(ForestPlacementMap, TerrainContactMeasuresToTheCellSquare) {
    ForestPlacementMap map{"open", 10, 10, {}, {}, {}, std::nullopt};
    map.terrainCells[{5, 5}] = ForestTerrainCell::water(ForestWaterTileVariant::center); // 0.5 … 0.6 square
    map.terrainCells[{1, 1}] = ForestTerrainCell::grass();                               // grass never blocks
    EXPECT_TRUE(map.touchesTerrain(0.55, 0.55, 0));
    EXPECT_TRUE(map.touchesTerrain(0.5, 0.5, 0));
    // From 0.45 to the square's left side at 0.5 is 0.05, so radius 0.05 just reaches it and 0.049
    // falls short.
    EXPECT_TRUE(map.touchesTerrain(0.45, 0.55, 0.05));
    EXPECT_FALSE(map.touchesTerrain(0.45, 0.55, 0.049));
    // Off the corner, hypot(0.03, 0.04) is 0.05. A check of each axis alone would report contact
    // for 0.0499 too, as both gaps are smaller than that; the next line rules this out.
    EXPECT_TRUE(map.touchesTerrain(0.6 + 0.03, 0.6 + 0.04, 0.0501)); // diagonal: hypot(0.03, 0.04)
    EXPECT_FALSE(map.touchesTerrain(0.6 + 0.03, 0.6 + 0.04, 0.0499));
    EXPECT_FALSE(map.touchesTerrain(0.15, 0.15, 0));
    // The placement rule includes terrain contact, even for decorations, which are the least
    // restricted role.
    EXPECT_FALSE(map.canPlace(Role::decoration, 0.45, 0.55, 0.05));
}

// The three squares overlap from the same corner, so the cells show which kind wins. Terrain comes
// first, then the landmark, path, water, clearing and grove; what is left takes decorations only.
TEST(ForestPlacementMap, SurfaceKinds) {
    ForestPlacementMap map{"open",
                           10,
                           10,
                           {},
                           {square("path", ForestReservedArea::Kind::path, 0.0, 0.0, 0.3, 0.3),
                            square("water", ForestReservedArea::Kind::water, 0.0, 0.0, 0.5, 0.5),
                            square("clearing", ForestReservedArea::Kind::clearing, 0.0, 0.0, 0.7, 0.7)},
                           {{"grove", ForestGrowableArea::Density::dense, {0.9, 0.9}, 0.15, 0.15}},
                           landmarkAt(0.2, 0.05)};
    map.terrainCells[{2, 0}] = ForestTerrainCell::path({});
    map.terrainCells[{9, 0}] = ForestTerrainCell::water(ForestWaterTileVariant::center);
    struct Case {
        std::int64_t column, row;
        Surface kind;
    };
    // Cells are judged by their centres. Cells (1, 0) and (2, 0) are both 0.05 from the landmark,
    // but the second has terrain and stays a path. Cell (1, 2), at (0.15, 0.25), lies in all three
    // squares and counts as path; cell (4, 1), at (0.45, 0.15), has left the path square and
    // counts as water.
    const Case cases[] = {
        {2, 0, Surface::path},     // terrain path beside the landmark
        {9, 0, Surface::water},    // terrain water
        {1, 0, Surface::landmark}, // in the path area, but by the landmark
        {1, 2, Surface::path},     {4, 1, Surface::water},          {6, 6, Surface::clearing},
        {9, 9, Surface::growable}, {9, 5, Surface::decorationOnly},
    };
    for (const auto& c : cases) EXPECT_EQ(map.surfaceKind(c.column, c.row), c.kind) << c.column << "," << c.row;
}

TEST(ForestPlacementMap, LayoutHashAndSampleGrid) {
    EXPECT_EQ(layoutIDHash(""), 0);
    // The running value is multiplied by 31 before each character is added: 97 × 31 + 98 = 3105.
    EXPECT_EQ(layoutIDHash("ab"), 97 * 31 + 98);
    // The two bytes are decoded to one character, 233. Hashing byte by byte would give 195 × 31 +
    // 169 = 6214.
    EXPECT_EQ(layoutIDHash("\xC3\xA9"), 0xE9); // é counts as one scalar value
    // Longer ids exceed 64 bits and wrap round, so a negative result is normal and must be kept as
    // it is.
    EXPECT_EQ(layoutIDHash("woodland-clearing"), -7028403347775732086);

    ForestPlacementMap open{"woodland-clearing", 20, 20, {}, {}, {}, std::nullopt};
    auto samples = open.freeSamplePoints();
    // Asks for exactly one match, so a doubled sample fails as well as a missing one.
    auto has = [&](ForestThemePoint p) { return std::count(samples.begin(), samples.end(), p) == 1; };
    EXPECT_TRUE(has({0.5615558333333334, 0.4781408333333333}));    // row 17, column 20
    EXPECT_FALSE(has({0.01383638888888889, 0.01627666666666667})); // row 0, column 0: outside the margin
    // The grid has 36 × 36 = 1296 cells. Samples in the 34 × 34 = 1156 inner cells clear the 0.02
    // margin, while some in the outer ring fall outside it and are dropped.
    EXPECT_GT(samples.size(), 1100u);
    EXPECT_LT(samples.size(), 1296u);
    // Each point stays within 0.35 of a step of its cell's centre; the list goes row by row.
    std::pair<double, double> previous{-1, -1};
    for (const auto& p : samples) {
        // Rounding down finds the cell again, because a shift of at most 0.35 from the middle
        // can't leave it.
        double column = std::floor(p.x * 36), row = std::floor(p.y * 36);
        EXPECT_LE(std::abs(p.x * 36 - (column + 0.5)), 0.35 + 1e-9);
        EXPECT_LE(std::abs(p.y * 36 - (row + 0.5)), 0.35 + 1e-9);
        // Pairs compare by row first, then column. Strictly rising pairs also mean that no cell
        // yields two samples.
        EXPECT_LT(previous, std::make_pair(row, column));
        previous = {row, column};
    }

    auto woodland = woodlandMap();
    for (const auto& p : woodland.freeSamplePoints()) ASSERT_TRUE(woodland.canPlace(Role::tree, p.x, p.y, 0.018));
}

TEST(ForestPlacementMap, FittingKeepsFreeSlotsAndMovesCrowdedOnes) {
    auto map = woodlandMap();
    // Makes sure the shared place is free, so that the second slot has to move because of the
    // first one and nothing else.
    ASSERT_TRUE(map.canPlace(Role::tree, 0.2, 0.32, 0.018));
    auto pathCell = map.terrainCells.begin()->first; // the pond's or the path's first cell
    // Adding 0.5 aims at the middle of the cell, which puts the third slot squarely on the
    // terrain.
    double px = (static_cast<double>(pathCell.column) + 0.5) / 20, py = (static_cast<double>(pathCell.row) + 0.5) / 20;
    std::vector<ForestSpawnPoint> slots{slotAt("a", 0.2, 0.32, 1), slotAt("b", 0.2, 0.32, 2), slotAt("c", px, py, 201)};
    auto fitted = map.fittedSpawnPoints(slots, std::nullopt);
    ASSERT_EQ(fitted.size(), 3u);
    EXPECT_EQ(fitted[0], slots[0]);
    EXPECT_EQ(fitted[2], slots[2]); // beyond 200: kept even on the terrain

    // The second moved to the nearest sample point that keeps its distance from the first.
    const auto& moved = fitted[1];
    // Moving a slot changes where it stands, not its id or its number.
    EXPECT_EQ(moved.id, "b");
    EXPECT_EQ(moved.priority, 2);
    auto samples = map.freeSamplePoints();
    auto squared = [](double ax, double ay, double bx, double by) {
        return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
    };
    ASSERT_TRUE(std::count(samples.begin(), samples.end(), ForestThemePoint{moved.x, moved.y}));
    double movedDistance = squared(moved.x, moved.y, 0.2, 0.32);
    // Distances are compared squared; 0.00065 stands for a gap of about 0.0255 between slots.
    EXPECT_GE(squared(moved.x, moved.y, 0.2, 0.32), 0.00065);
    // Goes through the samples far enough from the first slot and checks that none is nearer to
    // the wanted place than the one chosen.
    for (const auto& s : samples) {
        if (squared(s.x, s.y, 0.2, 0.32) >= 0.00065) {
            EXPECT_GE(squared(s.x, s.y, 0.2, 0.32), movedDistance);
        }
    }

    // The limit caps the length of the result. Zero and negative values give an empty list, a
    // limit above the slot count changes nothing, and no value means no cap.
    EXPECT_TRUE(map.fittedSpawnPoints(slots, 0).empty());
    EXPECT_EQ(map.fittedSpawnPoints(slots, 1).size(), 1u);
    EXPECT_EQ(map.fittedSpawnPoints(slots, 10), fitted);
    EXPECT_TRUE(map.fittedSpawnPoints(slots, -4).empty());
}

TEST(ForestPlacementMap, FittingStopsWhenTheIslandIsFull) {
    // A grove too small for any sample point: a slot that must move finds no place.
    ForestPlacementMap tiny{
        "tiny",      20, 20, {}, {}, {{"tiny/grove", ForestGrowableArea::Density::dense, {0.5, 0.5}, 0.001, 0.001}},
        std::nullopt};
    // Confirms the setup: the grove reaches only 0.001 from its centre, and no sample falls inside
    // it.
    ASSERT_TRUE(tiny.freeSamplePoints().empty());
    std::vector<ForestSpawnPoint> slots{slotAt("a", 0.9, 0.9, 201), slotAt("b", 0.1, 0.1, 1),
                                        slotAt("c", 0.5, 0.5, 202)};
    auto fitted = tiny.fittedSpawnPoints(slots, std::nullopt);
    // Slot a stays because its number is above 200. Slot b must move and finds no place, which
    // ends the fitting: slot c is missing too, although its number would have let it stay.
    ASSERT_EQ(fitted.size(), 1u);
    EXPECT_EQ(fitted[0].id, "a");
}

} // namespace placement_map_test

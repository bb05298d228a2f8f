/*
 * Checks how a terrain blueprint, given as fractions of the map, becomes cells and tiles on a
 * grid. Path points are snapped to anchor cells, a router joins them by single steps, the pond
 * becomes a block of cells, and terrainCells merges both into one map from cell to tile. One test
 * traces the woodland clearing in full on a 20 × 20 grid; others use small blueprints for the edge
 * cases, and a sweep over the square grid sizes checks that path and pond stay apart.
 */
#include "world/layout/ForestLayoutCatalog.h"
#include "world/terrain/ForestTerrainBlueprint.h"

#include <gtest/gtest.h>

#include <map>

namespace terrain_blueprint_test {

using namespace orvane;

namespace {

using Cells = std::vector<ForestGridCoordinate>;

// Dereferences the lookup directly, so this id has to remain among the blueprints.
const ForestTerrainBlueprint& woodland() { return *ForestTerrainBlueprint::blueprint("woodland-clearing"); }

// Google Test's ASSERT macros only work in functions returning void, so a missing cell is recorded
// with EXPECT and a default tile is returned, which avoids dereferencing the end iterator.
ForestPathTile pathTileAt(const ForestTerrainMap& map, ForestGridCoordinate cell) {
    auto it = map.find(cell);
    EXPECT_NE(it, map.end()) << cell.column << "," << cell.row;
    if (it == map.end()) return {};
    EXPECT_TRUE(it->second.isPath()) << cell.column << "," << cell.row;
    return it->second.pathTile;
}

// Handles a missing cell as pathTileAt does. The value returned then may equal a real variant, so
// the recorded failure is what counts.
ForestWaterTileVariant waterTileAt(const ForestTerrainMap& map, ForestGridCoordinate cell) {
    auto it = map.find(cell);
    EXPECT_NE(it, map.end()) << cell.column << "," << cell.row;
    if (it == map.end()) return {};
    EXPECT_TRUE(it->second.isWater()) << cell.column << "," << cell.row;
    return it->second.waterTile;
}

} // namespace

TEST(ForestTerrainBlueprint, OnePerClearingInCatalogOrder) {
    const auto& all = ForestTerrainBlueprint::all();
    const auto& variants = ForestLayoutCatalog::clearingVariants();
    ASSERT_EQ(all.size(), variants.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, variants[i].id);
        EXPECT_EQ(all[i].pathPoints, variants[i].pathPoints);
        EXPECT_EQ(all[i].pathWidthScale, variants[i].pathWidthScale);
        EXPECT_EQ(all[i].pondCenter, variants[i].pondCenter);
    }
    // Compares addresses: the lookup returns a pointer to the entry in the shared list, not a
    // copy. An unknown id gives null, and letter case matters.
    EXPECT_EQ(ForestTerrainBlueprint::blueprint("forest-edge"), &all[3]);
    EXPECT_EQ(ForestTerrainBlueprint::blueprint("Forest-Edge"), nullptr);
}

TEST(ForestTerrainBlueprint, WoodlandClearingOnTwentyByTwenty) {
    const auto& blueprint = woodland();
    // Cells are written column first, and row 0 is the top. The route enters at the bottom edge,
    // row 19, and ends at the right edge, column 19.
    EXPECT_EQ(blueprint.anchorCells(20, 20),
              (Cells{{10, 19}, {9, 16}, {10, 13}, {11, 11}, {14, 8}, {16, 6}, {18, 3}, {19, 2}}));

    // Only the two end anchors are sure to be on the route. It passes beside the inner anchors (9,
    // 16), (14, 8) and (18, 3), because turning in to reach them would mean more corners.
    const Cells route{{10, 19}, {10, 18}, {10, 17}, {9, 17},  {8, 17},  {8, 16},  {8, 15},  {9, 15},
                      {10, 15}, {10, 14}, {10, 13}, {10, 12}, {10, 11}, {11, 11}, {12, 11}, {13, 11},
                      {13, 10}, {13, 9},  {13, 8},  {13, 7},  {14, 7},  {15, 7},  {16, 7},  {16, 6},
                      {16, 5},  {16, 4},  {17, 4},  {18, 4},  {19, 4},  {19, 3},  {19, 2}};
    EXPECT_EQ(blueprint.pathCells(20, 20), route);

    auto map = blueprint.terrainCells(20, 20);
    using P = ForestPathTileVariant;
    using L = ForestPathAppearanceVariant;
    // An end cell also opens towards the border it touches. (10, 19) has its neighbour to the
    // north and the bottom border to the south, which makes it a straight piece; (19, 2) joins the
    // right border with the cell below it.
    EXPECT_EQ(pathTileAt(map, {10, 19}), (ForestPathTile{P::straightNorthSouth, L::one}));
    EXPECT_EQ(pathTileAt(map, {10, 17}), (ForestPathTile{P::cornerSouthWest, L::three}));
    EXPECT_EQ(pathTileAt(map, {19, 2}), (ForestPathTile{P::cornerEastSouth, L::one}));
    // Inside the route the shape follows from the two neighbours: (8, 17) has (9, 17) to the east
    // and (8, 16) to the north, hence the north-east corner.
    EXPECT_EQ(pathTileAt(map, {9, 17}).topology, P::straightEastWest);
    EXPECT_EQ(pathTileAt(map, {8, 17}).topology, P::cornerNorthEast);
    EXPECT_EQ(pathTileAt(map, {8, 15}).topology, P::cornerEastSouth);
    EXPECT_EQ(pathTileAt(map, {10, 15}).topology, P::cornerWestNorth);

    std::set<ForestGridCoordinate> pond;
    for (std::int64_t column = 6; column <= 9; ++column)
        for (std::int64_t row = 3; row <= 6; ++row) pond.insert({column, row});
    EXPECT_EQ(blueprint.pondCells(20, 20), pond);
    using W = ForestWaterTileVariant;
    EXPECT_EQ(waterTileAt(map, {6, 3}), W::cornerNorthWest);
    EXPECT_EQ(waterTileAt(map, {9, 6}), W::cornerSouthEast);
    EXPECT_EQ(waterTileAt(map, {7, 3}), W::shoreNorth);
    EXPECT_EQ(waterTileAt(map, {7, 4}), W::center);
    EXPECT_EQ(waterTileAt(map, {9, 4}), W::shoreEast);
    EXPECT_EQ(waterTileAt(map, {6, 6}), W::cornerSouthWest);
    // Each cell holds one tile, so the 31 route cells and 16 pond cells add up only if none
    // overlap and none was left out.
    EXPECT_EQ(map.size(), route.size() + pond.size());

    auto props = blueprint.pondDecorations(20, 20);
    ASSERT_EQ(props.size(), 7u);
    EXPECT_EQ(props[0].id, "woodland-clearing/pond/fallen-log");
    EXPECT_EQ(props[0].assetPath, "assets/focus-forest-cozy-v2/landmarks/fallen-log.png");
    // Positions are fractions of the grid: 0.376 × 20 puts the log at 7.52 cells from the left,
    // within the pond's columns 6 to 9.
    EXPECT_DOUBLE_EQ(props[0].x, 0.376);
    EXPECT_DOUBLE_EQ(props[0].y, 0.3025);
    EXPECT_EQ(props[1].id, "woodland-clearing/pond/stones-northeast");
    // Compared exactly, so the expected values repeat the arithmetic on the pond's first and last
    // cells instead of a rounded decimal.
    EXPECT_EQ(props[1].x, (9 - 0.12) / 20);
    EXPECT_EQ(props[1].y, (3 + 1.02) / 20);
    // The span is last minus first column, 9 - 6 = 3, although the pond is four cells wide. That
    // gives (3.06 + 6) / 20 = 0.453.
    EXPECT_EQ(props[4].x, (3 * 1.02 + 6) / 20); // reed south-east, spans of three cells
    for (std::size_t i = 0; i < props.size(); ++i) EXPECT_EQ(props[i].depthPriority, std::int64_t(i + 1));
    EXPECT_TRUE(props[2].castsShadow);
    EXPECT_FALSE(props[3].castsShadow);
    EXPECT_TRUE(props[4].anchorsToFootprint);
    EXPECT_FALSE(props[5].anchorsToFootprint);
}

TEST(ForestTerrainBlueprint, GridSizesAreClampedToTwelveThroughForty) {
    const auto& blueprint = woodland();
    // Columns and rows are limited separately: 8 is raised to 12 while 100 is lowered to 40. Zero
    // or negative sizes are raised the same way.
    EXPECT_EQ(blueprint.terrainCells(8, 100), blueprint.terrainCells(12, 40));
    EXPECT_EQ(blueprint.pondDecorations(-5, 1000), blueprint.pondDecorations(12, 40));
}

TEST(ForestTerrainBlueprint, PondIsAtLeastThreeCellsAndStaysOnTheGrid) {
    // 0.18 × 12 = 2.16 rounds to 2 and is raised to 3.
    ForestTerrainBlueprint small{"small", {}, 1.0, {0.5, 0.5}, 0.18, 0.18};
    auto cells = small.pondCells(12, 12);
    EXPECT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells.begin()->column, 5); // centre 6, less ⌊3 ÷ 2⌋

    // A pond of 0.25 × 20 = 5 cells centred by the right edge would run past column 19, and at the
    // top above row 0. It is moved inwards to columns 15 to 19 and rows 0 to 4, so it keeps all 25
    // cells instead of being cut off.
    ForestTerrainBlueprint edge{"edge", {}, 1.0, {0.99, 0.0}, 0.25, 0.25};
    cells = edge.pondCells(20, 20);
    EXPECT_EQ(cells.size(), 25u);
    EXPECT_EQ(*cells.begin(), (ForestGridCoordinate{15, 0}));
    EXPECT_EQ(*cells.rbegin(), (ForestGridCoordinate{19, 4}));
}

TEST(ForestTerrainBlueprint, NoRouteLeavesOnlyThePond) {
    ForestTerrainBlueprint noPath{"no-path", {}, 1.0, {0.5, 0.5}, 0.2, 0.2};
    // This path starts near the top and ends near the bottom. Routes never step south, so there is
    // none to find, and the result must match that of a blueprint without points.
    ForestTerrainBlueprint descending{"descending", {{0.5, 0.1}, {0.5, 0.9}}, 1.0, {0.2, 0.2}, 0.2, 0.2};
    for (const auto& blueprint : {noPath, descending}) {
        EXPECT_TRUE(blueprint.pathCells(20, 20).empty());
        EXPECT_TRUE(blueprint.cellsNearPath(20, 20, 2).empty());
        EXPECT_EQ(blueprint.terrainCells(20, 20).size(), blueprint.pondCells(20, 20).size());
    }
    // The router reports failure as an empty optional, which pathCells turns into an empty list.
    EXPECT_FALSE(ForestTerrainBlueprint::naturalRasterPath({}, 20, 20));
}

TEST(ForestTerrainBlueprint, RoutingPaysForShortRunsAndNeverGoesBackWest) {
    // A straight climb: no turn, a final run of four costs nothing extra.
    auto straight = ForestTerrainBlueprint::naturalRasterPath({{5, 15}, {5, 11}}, 20, 20);
    ASSERT_TRUE(straight);
    EXPECT_EQ(*straight, (Cells{{5, 15}, {5, 14}, {5, 13}, {5, 12}, {5, 11}}));

    // From (2, 10) to (8, 4): the route climbs and goes east in runs of two or more, never a single
    // step between turns (110 each), and never west.
    auto route = ForestTerrainBlueprint::naturalRasterPath({{2, 10}, {8, 4}}, 20, 20);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->front(), (ForestGridCoordinate{2, 10}));
    EXPECT_EQ(route->back(), (ForestGridCoordinate{8, 4}));
    // Collapses the steps into runs of equal direction, so north, north, east, east becomes
    // (north, 2), (east, 2).
    std::vector<std::pair<ForestTerrainDirection, int>> runs;
    for (std::size_t i = 1; i < route->size(); ++i) {
        auto d = directionOfStep((*route)[i - 1], (*route)[i]);
        // directionOfStep has no value unless the two cells are direct neighbours, so this also
        // proves that the route has no gaps or diagonal steps.
        ASSERT_TRUE(d);
        EXPECT_NE(*d, ForestTerrainDirection::west);
        EXPECT_NE(*d, ForestTerrainDirection::south);
        if (runs.empty() || runs.back().first != *d) runs.push_back({*d, 0});
        ++runs.back().second;
    }
    for (const auto& run : runs) EXPECT_GE(run.second, 2);

    // The polyline bends back west after going east: the route climbs past the bend instead.
    auto bend = ForestTerrainBlueprint::naturalRasterPath({{5, 19}, {8, 14}, {7, 10}, {7, 2}}, 20, 20);
    ASSERT_TRUE(bend);
    EXPECT_EQ(bend->back(), (ForestGridCoordinate{7, 2}));
    // Steps west are allowed until the first step east, as the woodland route shows by going from
    // (10, 17) to (8, 17). The flag is updated after the check, so it covers the steps that
    // follow.
    bool wentEast = false;
    for (std::size_t i = 1; i < bend->size(); ++i) {
        auto d = directionOfStep((*bend)[i - 1], (*bend)[i]);
        ASSERT_TRUE(d);
        if (wentEast) {
            EXPECT_NE(*d, ForestTerrainDirection::west);
        }
        wentEast = wentEast || *d == ForestTerrainDirection::east;
    }
    // Without an east step the check in the loop would never have run.
    EXPECT_TRUE(wentEast);
}

TEST(ForestTerrainBlueprint, RemovingShortcutsCutsLoopsWhoseEndsTouch) {
    // (0, 2) and (0, 1) are neighbours, yet the path takes a detour through (1, 2) and (1, 1)
    // between them. Those two cells are dropped in place.
    Cells loop{{0, 3}, {0, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}};
    ForestTerrainBlueprint::removingShortcuts(loop);
    EXPECT_EQ(loop, (Cells{{0, 3}, {0, 2}, {0, 1}, {0, 0}}));

    // Here no cells touch except those that follow each other, so nothing may be removed.
    Cells clean{{0, 2}, {0, 1}, {1, 1}, {2, 1}};
    ForestTerrainBlueprint::removingShortcuts(clean);
    EXPECT_EQ(clean, (Cells{{0, 2}, {0, 1}, {1, 1}, {2, 1}}));
}

TEST(ForestTerrainBlueprint, CellsNearPath) {
    const auto& blueprint = woodland();
    auto path = blueprint.pathCells(20, 20);
    std::set<ForestGridCoordinate> pathSet(path.begin(), path.end());
    // A radius of 0 gives the path itself, and a negative one is treated as 0.
    EXPECT_EQ(blueprint.cellsNearPath(20, 20, 0), pathSet);
    EXPECT_EQ(blueprint.cellsNearPath(20, 20, -3), pathSet);

    auto near = blueprint.cellsNearPath(20, 20, 1);
    // Rebuilt by brute force: the neighbourhood is a full square, diagonals included, clipped to
    // the grid.
    std::set<ForestGridCoordinate> expected;
    for (const auto& cell : path)
        for (std::int64_t dc = -1; dc <= 1; ++dc)
            for (std::int64_t dr = -1; dr <= 1; ++dr)
                if (cell.column + dc >= 0 && cell.column + dc < 20 && cell.row + dr >= 0 && cell.row + dr < 20)
                    expected.insert({cell.column + dc, cell.row + dr});
    EXPECT_EQ(near, expected);
    EXPECT_FALSE(near.count({10, 20})); // beyond the bottom edge
    // A radius far beyond the grid fills all 12 × 12 = 144 cells and no more.
    EXPECT_EQ(blueprint.cellsNearPath(12, 12, 1000).size(), 144u);
}

TEST(ForestTerrainBlueprint, TileShapesAndLooks) {
    using D = ForestTerrainDirection;
    using P = ForestPathTileVariant;
    // The order in which directions are listed does not matter. One direction gives an end piece;
    // none, or three, gives no shape.
    EXPECT_EQ(matchingPathTileVariant({D::south, D::north}), P::straightNorthSouth);
    EXPECT_EQ(matchingPathTileVariant({D::north, D::west}), P::cornerWestNorth);
    EXPECT_EQ(matchingPathTileVariant({D::east}), P::endEast);
    EXPECT_FALSE(matchingPathTileVariant({D::north, D::east, D::south}));
    EXPECT_FALSE(matchingPathTileVariant({}));
    EXPECT_EQ(toString(P::cornerEastSouth), "corner-east-south");
    EXPECT_EQ(forestPathTileVariantFromString("corner-west-north"), P::cornerWestNorth);
    // A corner has one accepted name, so swapping its two directions is not understood.
    EXPECT_FALSE(forestPathTileVariantFromString("corner-north-west"));

    // A cell on two borders opens towards both, and a cell away from the borders towards none.
    EXPECT_EQ(ForestTerrainBlueprint::borderOpenings(0, 0, 12, 12), (ForestTerrainDirections{D::north, D::west}));
    EXPECT_EQ(ForestTerrainBlueprint::borderOpenings(11, 11, 12, 12), (ForestTerrainDirections{D::east, D::south}));
    EXPECT_TRUE(ForestTerrainBlueprint::borderOpenings(5, 5, 12, 12).empty());

    EXPECT_EQ(forestPathAppearanceVariantFromInteger(2), ForestPathAppearanceVariant::two);
    EXPECT_FALSE(forestPathAppearanceVariantFromInteger(0));
    EXPECT_FALSE(forestPathAppearanceVariantFromInteger(4));

    using W = ForestWaterTileVariant;
    // The arguments are column and row, then the pond's first and last column and first and last
    // row: here columns 3 to 6 and rows 2 to 5. Being on two sides at once makes a corner, on one
    // side a shore.
    EXPECT_EQ(matchingWaterTileVariant(3, 2, 3, 6, 2, 5), W::cornerNorthWest);
    EXPECT_EQ(matchingWaterTileVariant(6, 2, 3, 6, 2, 5), W::cornerNorthEast);
    EXPECT_EQ(matchingWaterTileVariant(3, 5, 3, 6, 2, 5), W::cornerSouthWest);
    EXPECT_EQ(matchingWaterTileVariant(4, 5, 3, 6, 2, 5), W::shoreSouth);
    EXPECT_EQ(matchingWaterTileVariant(3, 3, 3, 6, 2, 5), W::shoreWest);
    EXPECT_EQ(assetPath(W::cornerSouthEast),
              "assets/focus-forest-cozy-v2/terrain/modular/water-moss-b-corner-south-east.png");
    EXPECT_EQ(forestWaterTileVariantFromString("shore-east"), W::shoreEast);
}

// A corner end cell opens towards two borders besides its neighbour: no tile draws three sides, so
// the cell is left out instead of getting a shape it does not have.
TEST(ForestTerrainBlueprint, EndCellWithThreeOpeningsIsLeftOut) {
    ForestTerrainBlueprint corner{"corner", {{0.0, 1.0}, {0.0, 0.5}, {0.0, 0.0}}, 1.0, {0.7, 0.5}, 0.2, 0.2};
    auto path = corner.pathCells(12, 12);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), (ForestGridCoordinate{0, 11})); // south and west borders, and north
    EXPECT_EQ(path.back(), (ForestGridCoordinate{0, 0}));   // north and west borders, and south
    auto map = corner.terrainCells(12, 12);
    EXPECT_FALSE(map.count(path.front()));
    EXPECT_FALSE(map.count(path.back()));
    // This cell touches the west border as well, yet it gets a plain straight piece: only the two
    // ends of a path open towards borders.
    EXPECT_EQ(pathTileAt(map, path[1]).topology, ForestPathTileVariant::straightNorthSouth);
}

// Where a routed path meets the pond (possible only on grids that are not square), the pond wins.
TEST(ForestTerrainBlueprint, PondOverwritesPathWhereTheyMeet) {
    const auto& edge = *ForestTerrainBlueprint::blueprint("forest-edge");
    auto path = edge.pathCells(12, 15);
    auto pond = edge.pondCells(12, 15);
    // Both checks are needed first: if path and pond no longer shared this cell, the last line
    // would prove nothing about which of them wins.
    ASSERT_TRUE(std::count(path.begin(), path.end(), ForestGridCoordinate{4, 10}));
    ASSERT_TRUE(pond.count({4, 10}));
    EXPECT_TRUE(edge.terrainCells(12, 15).at({4, 10}).isWater());
}

// For every clearing on every square grid the catalog and the decorations use, the path keeps out
// of the pond and every path cell has a tile.
TEST(ForestTerrainBlueprint, EverySquareGridHasADrawablePathBesideThePond) {
    for (const auto& blueprint : ForestTerrainBlueprint::all()) {
        // These are all the sizes that the clamping lets through, 29 for each blueprint.
        for (std::int64_t size = 12; size <= 40; ++size) {
            // Adds the blueprint and the grid size to each failure message inside the loop.
            SCOPED_TRACE(blueprint.id + " " + std::to_string(size));
            auto path = blueprint.pathCells(size, size);
            auto pond = blueprint.pondCells(size, size);
            // Stops the test when no route was found, since front and back need a path that is not
            // empty.
            ASSERT_GE(path.size(), 2u);
            auto anchors = blueprint.anchorCells(size, size);
            EXPECT_EQ(path.front(), anchors.front());
            EXPECT_EQ(path.back(), anchors.back());
            for (std::size_t i = 1; i < path.size(); ++i) EXPECT_TRUE(directionOfStep(path[i - 1], path[i]));
            auto map = blueprint.terrainCells(size, size);
            for (const auto& cell : path) {
                EXPECT_FALSE(pond.count(cell)) << cell.column << "," << cell.row;
                auto it = map.find(cell);
                ASSERT_NE(it, map.end()) << cell.column << "," << cell.row;
                EXPECT_TRUE(it->second.isPath());
            }
            // Equal counts rule out extra cells, which the loop above would not notice.
            EXPECT_EQ(map.size(), path.size() + pond.size());
        }
    }
}

} // namespace terrain_blueprint_test

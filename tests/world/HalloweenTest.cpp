/*
 * Checks the Halloween dressing of the forest with two kinds of test: pinned values for worked
 * examples, and rules tried across four layouts at several grid sizes. The substitution test holds
 * the image table against the paths the catalogues hand out. The placement tests take points given
 * as fractions of the island, turn them back into grid cells and measure them against the pond
 * cells of the same layout and size. Lantern posts and the scarecrow are also tried on their own
 * with made-up input, apart from the combined placement list.
 */
#include "model/species/TreeSpecies.h"
#include "world/dressing/ForestEnvironmentCatalog.h"
#include "world/dressing/HalloweenDecorations.h"
#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/ForestLayoutGeometry.h"
#include "world/terrain/ForestTerrainBlueprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace halloween_test {

using namespace orvane;

namespace {

using Halloween = HalloweenDecorations;
using Kind = Halloween::LandmarkKind;

const char* const layoutIDs[] = {"woodland-clearing", "winding-path", "twin-groves", "forest-edge"};
// Ends in the middle of a file name, so a test only appends the plain image name. Grass, stones,
// reeds and the well sit in different source folders but share this one target folder.
const std::string props = "assets/focus-forest-cozy-v2/environment/halloween/props/halloween-";

// Scales each axis by its own count and rounds down: x = 0.2669 on 20 columns gives 5.338, so
// column 5. A coordinate of exactly 1 would give a column equal to the count, one past the last
// cell.
ForestGridCoordinate cellOf(ForestThemePoint p, std::int64_t columns, std::int64_t rows) {
    return {static_cast<std::int64_t>(std::floor(p.x * static_cast<double>(columns))),
            static_cast<std::int64_t>(std::floor(p.y * static_cast<double>(rows)))};
}

// Measures in whole cells with diagonals counted as one step, so reach 1 covers the 3 × 3 block
// around the cell and reach 2 the 5 × 5 block. An empty pond gives false.
bool pondWithin(const std::set<ForestGridCoordinate>& pond, ForestGridCoordinate cell, std::int64_t reach) {
    for (const auto& p : pond)
        if (std::abs(p.column - cell.column) <= reach && std::abs(p.row - cell.row) <= reach) return true;
    return false;
}

} // namespace

TEST(HalloweenDecorations, SubstitutionTable) {
    const auto& table = Halloween::assetSubstitutions();
    EXPECT_EQ(table.size(), 47u);
    EXPECT_EQ(Halloween::substitutedAssetPath("assets/focus-forest-cozy-v2/environment/grass/grass-03.png"),
              props + "grass-03.png");
    EXPECT_EQ(Halloween::substitutedAssetPath("assets/focus-forest-cozy-v2/environment/stones/stone-01.png"),
              props + "stone-01.png");
    EXPECT_EQ(Halloween::substitutedAssetPath("assets/focus-forest-cozy-v2/environment/pond/reed-small-v1.png"),
              props + "reed-small-v1.png");
    EXPECT_EQ(Halloween::substitutedAssetPath("assets/focus-forest-cozy-v2/landmarks/water-well.png"),
              props + "water-well.png");
    // Tree images go to a folder of their own and drop the _v2 ending, while the reed above keeps
    // its -v1. The new name therefore can't be built by one rule for both.
    EXPECT_EQ(Halloween::substitutedAssetPath("assets/focus-forest-cozy-v2/trees/oak/oak_sprout_v2.png"),
              "assets/focus-forest-cozy-v2/environment/halloween/trees/halloween-oak_sprout.png");
    // A path without a table entry comes back unchanged, so callers can pass any image path
    // through the lookup. Mushroom 04 is such a case.
    for (const char* other : {"assets/focus-forest-cozy-v2/paths/winding-path.png",
                              "assets/focus-forest-cozy-v2/environment/mushrooms/mushroom-04.png", ""})
        EXPECT_EQ(Halloween::substitutedAssetPath(other), other);

    // Everything the forest draws from the decoration, pond, well and tree images has a Halloween
    // form: a renamed image elsewhere would silently stay unseasonal.
    for (const auto& e : ForestEnvironmentCatalog::environments()) {
        EXPECT_TRUE(table.contains(e.landmark.assetPath));
        for (const auto& s : e.decorationSlots) EXPECT_TRUE(table.contains(s.assetPath)) << s.assetPath;
    }
    // The pond's props have one too, except the fallen log, which stays as it is.
    for (const auto& blueprint : ForestTerrainBlueprint::all())
        for (const auto& d : blueprint.pondDecorations(20, 20))
            EXPECT_EQ(table.contains(d.assetPath), d.assetPath != "assets/focus-forest-cozy-v2/landmarks/fallen-log.png")
                << d.assetPath;
    // Takes a copy of the catalogue, so adding the ancient oak here leaves the shared list alone.
    // Each species is then checked at three growth stages.
    auto species = TreeSpecies::catalog();
    species.push_back(TreeSpecies::ancientOak());
    for (const auto& s : species)
        for (auto stage : {TreeGrowthStage::sprout, TreeGrowthStage::sapling, TreeGrowthStage::mature})
            EXPECT_TRUE(table.contains(s.assetPathForStage(stage))) << s.assetPathForStage(stage);
}

// Pins the number of points, the first two positions and the cells they fall in. A change to the
// way points are drawn shows here even if the new points still obey the placement rules below.
TEST(HalloweenDecorations, ScatterPointsOfTheWorkedExample) {
    auto points = Halloween::scatterPoints("woodland-clearing", 20, 20);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(points.size(), 43u);
    EXPECT_NEAR(points[0].x, 0.2669, 1e-12);
    EXPECT_NEAR(points[0].y, 0.078825, 1e-12);
    EXPECT_NEAR(points[1].x, 0.718475, 1e-12);
    EXPECT_NEAR(points[1].y, 0.072975, 1e-12);
    EXPECT_EQ(cellOf(points[0], 20, 20), (ForestGridCoordinate{5, 1}));
    EXPECT_EQ(cellOf(points[1], 20, 20), (ForestGridCoordinate{14, 1}));
}

TEST(HalloweenDecorations, ScatterPointsStayInInnerCellsAwayFromThePond) {
    for (const char* id : layoutIDs) {
        // The 40 × 13 grid has unequal sides, so mixing up columns and rows would show; the square
        // grids can't reveal that.
        for (auto [columns, rows] : std::vector<std::pair<std::int64_t, std::int64_t>>{{12, 12}, {20, 20}, {40, 13}}) {
            auto pond = ForestTerrainBlueprint::blueprint(id)->pondCells(columns, rows);
            auto points = Halloween::scatterPoints(id, columns, rows);
            EXPECT_FALSE(points.empty());
            for (const auto& p : points) {
                auto cell = cellOf(p, columns, rows);
                // Leaves out the outermost ring of cells: on 12 columns, only columns 1 to 10 are
                // allowed.
                EXPECT_TRUE(cell.column >= 1 && cell.column <= columns - 2 && cell.row >= 1 && cell.row <= rows - 2)
                    << id << " " << p.x << " " << p.y;
                // Reach 1 rules out pond cells and their eight neighbours, so a point may stand no
                // nearer than the second cell from the water.
                EXPECT_FALSE(pondWithin(pond, cell, 1)) << id << " " << p.x << " " << p.y;
            }
        }
    }
    // Counts are clamped to 12 … 40; a layout without terrain gets nothing.
    EXPECT_EQ(Halloween::scatterPoints("winding-path", 3, 400), Halloween::scatterPoints("winding-path", 12, 40));
    EXPECT_TRUE(Halloween::scatterPoints("nowhere", 20, 20).empty());
}

TEST(HalloweenDecorations, LanternPostsAcrossTheCandidates) {
    // Builds candidates whose coordinates name them: x is the candidate's index and y is 0 for the
    // first side, 1 for the second. A returned point thus tells which candidate and which side was
    // picked.
    auto sides = [](std::size_t count) {
        std::vector<std::pair<ForestThemePoint, ForestThemePoint>> out;
        for (std::size_t i = 0; i < count; ++i)
            out.push_back({{static_cast<double>(i), 0}, {static_cast<double>(i), 1}});
        return out;
    };
    auto post = [](double candidate, double side) {
        return Halloween::LandmarkPlacement{Kind::lanternPost, {candidate, side}};
    };
    EXPECT_TRUE(Halloween::lanternPosts({}).empty());
    EXPECT_EQ(Halloween::lanternPosts(sides(1)), (std::vector{post(0, 0)}));
    EXPECT_EQ(Halloween::lanternPosts(sides(2)), (std::vector{post(0, 0), post(1, 0)}));
    // With three candidates the fractions are multiplied by 2: 0.36 gives 0.72 and 0.64 gives
    // 1.28, both rounding to candidate 1. The repeat is dropped, yet the last post still stands on
    // side 1, so the side follows the fraction's place in the sequence and not the number of posts
    // kept.
    EXPECT_EQ(Halloween::lanternPosts(sides(3)), (std::vector{post(0, 0), post(1, 1), post(2, 1)}));
    // 0.36 × 9 = 3.24 and 0.64 × 9 = 5.76 round to 3 and 6; 0.92 × 9 = 8.28 to 8.
    EXPECT_EQ(Halloween::lanternPosts(sides(10)), (std::vector{post(1, 0), post(3, 1), post(6, 0), post(8, 1)}));
}

TEST(HalloweenDecorations, ScarecrowAndPostsOfTheLayouts) {
    // The 20 × 20 woodland, pinned: a change to the search or the offsets shows here.
    auto placements = Halloween::landmarkPlacements("woodland-clearing", 20, 20);
    // The order counts too: scarecrow first, then the posts with falling y. Seventeen digits are
    // enough to name one exact double.
    const std::vector<Halloween::LandmarkPlacement> expected{
        {Kind::scarecrow, {0.53000000000000003, 0.51000000000000001}},
        {Kind::lanternPost, {0.43560660171779819, 0.86439339828220174}},
        {Kind::lanternPost, {0.51000000000000001, 0.72499999999999998}},
        {Kind::lanternPost, {0.77500000000000002, 0.39000000000000001}},
        {Kind::lanternPost, {0.875, 0.21000000000000002}},
    };
    EXPECT_EQ(placements, expected);

    for (const char* id : layoutIDs) {
        // Runs both ends of the allowed size range and one size between them.
        for (std::int64_t g : {12, 20, 40}) {
            placements = Halloween::landmarkPlacements(id, g, g);
            // Must stop here when the list is empty, since the loop below reads the first
            // placement.
            ASSERT_FALSE(placements.empty()) << id;
            const auto& environment = ForestEnvironmentCatalog::environment(id);
            ForestThemePoint well{environment.landmark.x, environment.landmark.y};
            auto pond = ForestTerrainBlueprint::blueprint(id)->pondCells(g, g);
            std::size_t posts = 0;
            for (std::size_t i = 0; i < placements.size(); ++i) {
                const auto& p = placements[i].point;
                // Holds for the scarecrow and the posts alike, measured in island fractions and so
                // independent of the grid size.
                EXPECT_GE(std::hypot(p.x - well.x, p.y - well.y), 0.12) << id << " " << g << " " << i;
                if (placements[i].kind == Kind::scarecrow) {
                    // Allowing a scarecrow at index 0 only also means that a layout has at most
                    // one. It may have none, and then the spacing test below is skipped.
                    EXPECT_EQ(i, 0u) << "the scarecrow comes first";
                    continue;
                }
                ++posts;
                // Posts keep two cells from the pond, one more than the scatter points do.
                EXPECT_FALSE(pondWithin(pond, cellOf(p, g, g), 2)) << id << " " << g << " " << i;
                if (placements[0].kind == Kind::scarecrow) {
                    const auto& s = placements[0].point;
                    EXPECT_GE(std::hypot(p.x - s.x, p.y - s.y), 0.1) << id << " " << g << " " << i;
                }
            }
            // Even the smallest grid must leave room for one post, and four is the upper limit.
            EXPECT_TRUE(posts >= 1 && posts <= 4) << id << " " << g;
        }
    }
    EXPECT_EQ(Halloween::landmarkPlacements("forest-edge", 0, 99), Halloween::landmarkPlacements("forest-edge", 12, 40));
    EXPECT_TRUE(Halloween::landmarkPlacements("nowhere", 20, 20).empty());
}

TEST(HalloweenDecorations, ScarecrowSearch) {
    const auto& layout = *ForestLayoutCatalog::layout("twin-groves");
    const auto& clearing = layout.reservedAreas.front();
    ASSERT_EQ(clearing.kind, ForestReservedArea::Kind::clearing);

    // With nothing in the way it stands on the scan point nearest the clearing's centre, its
    // cross inside the clearing.
    auto free = Halloween::scarecrowPoint("twin-groves", {}, {}, 5, 5, 0.05);
    ASSERT_TRUE(free);
    double mx = 0, my = 0;
    for (const auto& p : clearing.points) mx += p.x, my += p.y;
    mx /= static_cast<double>(clearing.points.size());
    my /= static_cast<double>(clearing.points.size());
    // Allows a miss of 0.005 on each axis, half the spacing of points 0.01 apart, plus a little
    // for rounding.
    EXPECT_LE(std::hypot(free->x - mx, free->y - my), std::hypot(0.005, 0.005) + 1e-12);
    // Tests the point itself and the four arm ends 0.036 away, since a centre near the rim could
    // be inside while an arm sticks out.
    for (auto [dx, dy] : std::vector<std::pair<double, double>>{{0, 0}, {0.036, 0}, {-0.036, 0}, {0, 0.036}, {0, -0.036}})
        EXPECT_TRUE(forestPolygonContains(clearing.points, free->x + dx, free->y + dy));

    // A decoration on that point pushes it at least 0.03 away; a path centre with a cell as large
    // as the island rules out the whole clearing.
    ForestDecorationSlot stone;
    stone.x = free->x;
    stone.y = free->y;
    auto moved = Halloween::scarecrowPoint("twin-groves", {}, {stone}, 5, 5, 0.05);
    ASSERT_TRUE(moved);
    EXPECT_GE(std::hypot(moved->x - stone.x, moved->y - stone.y), 0.03);
    EXPECT_FALSE(Halloween::scarecrowPoint("twin-groves", {{mx, my}}, {}, 5, 5, 1.0));
    // A landmark beside the centre keeps it 0.12 away, and a landmark on the centre leaves no room.
    auto besideWell = Halloween::scarecrowPoint("twin-groves", {}, {}, mx + 0.08, my, 0.05);
    ASSERT_TRUE(besideWell);
    EXPECT_GE(std::hypot(besideWell->x - mx - 0.08, besideWell->y - my), 0.12);
    // From the middle, 0.12 plus the 0.036 arm makes 0.156, while the clearing reaches only 11/70,
    // about 0.157, along its longer axis. The sliver left over holds no scan point.
    EXPECT_FALSE(Halloween::scarecrowPoint("twin-groves", {}, {}, mx, my, 0.05));
    EXPECT_FALSE(Halloween::scarecrowPoint("nowhere", {}, {}, 5, 5, 0.05));
}

} // namespace halloween_test

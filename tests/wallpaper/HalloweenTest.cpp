// The Halloween atmosphere (mist, moon, leaves, lantern posts and the scarecrow) and the
// placement map laid over the island.

#include "ForestTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"
#include "world/dressing/HalloweenDecorations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halloween_test {

using namespace orvane;
using namespace orvane::testing;
using platform::scene::Color;
using platform::scene::NodePtr;
using platform::scene::Point;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::SpriteNodePtr;

namespace {

// The loop is declared before the forest because members are built in order and the scene is made
// with it. The constructor switches the decorations on and updates once, so each test starts from
// a finished Halloween scene and can read the layout it was drawn from in `state`.
struct Halloween : ::testing::Test {
    platform::ManualRunLoop loop;
    ForestWallpaperScenePtr forest = ForestWallpaperScene::make({1920, 1080}, loop);
    WallpaperRenderState state = stateWith({});

    Halloween() {
        state.wallpaperSettings.halloweenDecorationsEnabled = true;
        forest->update(state);
    }
    const ForestWallpaperRendererMetrics& metrics() const { return forest->landscape()->metrics; }
    // The glows centred on a point.
    std::vector<SpriteNodePtr> glowsAt(Point p) const {
        std::vector<SpriteNodePtr> found;
        // Foot glows and lamp glows share one name, so only the position tells them apart. The
        // tolerance allows for rounding where a test works out the point by a different route.
        for (const auto& glow : spritesNamed(*forest, "halloween-glow"))
            if (std::abs(glow->position().x - p.x) < 1e-9 && std::abs(glow->position().y - p.y) < 1e-9)
                found.push_back(glow);
        return found;
    }
};

} // namespace

TEST_F(Halloween, MistAndMoonReplaceTheSunRays) {
    auto mist = spritesNamed(*forest, "halloween-mist");
    ASSERT_EQ(mist.size(), 3u);
    EXPECT_EQ(mist[0]->position(), (Point{0.22 * 1920, 0.65 * 1080}));
    // Sizes are fractions of the scene too: 1.10 × 1920 is 2112 points, wider than the scene
    // itself.
    EXPECT_NEAR(mist[2]->size().width, 1.10 * 1920, 1e-9);
    EXPECT_EQ(mist[1]->zPosition(), 0.8);
    EXPECT_EQ(mist[1]->alpha(), 0.1);
    auto moon = spritesNamed(*forest, "halloween-moon");
    ASSERT_EQ(moon.size(), 3u);
    double d = 108;
    // The moon's sprites are expected from the widest to the narrowest, 756, 324 and 108 points,
    // so the indices depend on the order in which the scene adds them.
    EXPECT_NEAR(moon[0]->size().width, 7 * d, 1e-9);
    EXPECT_NEAR(moon[1]->size().width, 3 * d, 1e-9);
    EXPECT_NEAR(moon[2]->size().width, d, 1e-9);
    EXPECT_EQ(moon[2]->zPosition(), 0.31);
    EXPECT_EQ(moon[2]->position(), (Point{0.84 * 1920, 0.83 * 1080}));
}

TEST_F(Halloween, LeavesCycleTheirSizesAndMirrorEveryOther) {
    auto grid = state.canvasLayout.normalized(1920, 1080);
    // The points come from the generator itself, so the test pins how leaves are drawn on them,
    // not where they fall. Layout and grid must match the scene's, or the counts and positions
    // differ.
    auto points = HalloweenDecorations::scatterPoints("forest-edge", grid.gridColumns, grid.gridRows);
    auto leaves = spritesNamed(*forest, "halloween-leaves");
    ASSERT_EQ(leaves.size(), points.size());
    ASSERT_GE(leaves.size(), 4u);
    double reference = metrics().referenceForestWidth;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        EXPECT_EQ(leaves[i]->xScale(), i % 2 == 0 ? -1 : 1) << i;
        // Four widths repeat: 0.045, 0.052, 0.059 and 0.066 of the reference width, then 0.045
        // again for the fifth leaf.
        EXPECT_NEAR(leaves[i]->size().width, reference * (0.045 + 0.007 * double(i % 4)), 1e-9) << i;
        EXPECT_EQ(leaves[i]->position(), metrics().surfacePoint(points[i])) << i;
        EXPECT_EQ(leaves[i]->zPosition(), 18.2);
    }
    // The largest step written out as a number, 0.045 + 3 × 0.007, apart from the loop's formula.
    // It needs the four leaves asserted above.
    EXPECT_NEAR(leaves[3]->size().width / reference, 0.066, 1e-12);
}

TEST_F(Halloween, LanternPostsGlowAtTheirFootAndLampButTheScarecrowDoesNot) {
    auto grid = state.canvasLayout.normalized(1920, 1080);
    auto placements = HalloweenDecorations::landmarkPlacements("forest-edge", grid.gridColumns, grid.gridRows);
    auto props = spritesNamed(*forest, "halloween-landmark");
    ASSERT_EQ(props.size(), placements.size());
    bool sawScarecrow = false, sawLantern = false;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        bool lantern = placements[i].kind == HalloweenDecorations::LandmarkKind::lanternPost;
        double b = metrics().referenceForestWidth * (lantern ? 0.021 : 0.046);
        Point at = metrics().surfacePoint(placements[i].point);
        // Props further along x + y stand in front: a point at (0.4, 0.7) gets 30 + 1.1 = 31.1.
        double z = 30 + placements[i].point.x + placements[i].point.y;
        EXPECT_EQ(props[i]->position(), at);
        EXPECT_NEAR(props[i]->size().width, b, 1e-9);
        EXPECT_DOUBLE_EQ(props[i]->zPosition(), z);
        EXPECT_LT(props[i]->anchorPoint().y, 0.5);  // on its foot
        // Looked up at the prop's own position, so this finds the glow at its foot and not the
        // lamp's, which sits higher on the sprite.
        auto ground = glowsAt(at);
        if (!lantern) {
            sawScarecrow = true;
            EXPECT_TRUE(ground.empty());
            continue;
        }
        sawLantern = true;
        ASSERT_EQ(ground.size(), 1u);
        EXPECT_NEAR(ground[0]->size().width, 7 * b, 1e-9);
        EXPECT_NEAR(ground[0]->size().height, 3.1 * b, 1e-9);
        // Just above the leaves at 18.2 and below the props, which start from 30.
        EXPECT_EQ(ground[0]->zPosition(), 18.3);
        // The lamp follows the sprite's frame, and so its footprint anchor.
        auto frame = props[i]->frame();
        // Measured from the frame's lower left corner: in a frame 40 wide starting at x = 100, the
        // lamp is at 100 + 0.755 × 40 = 130.2.
        auto lamp = glowsAt({frame.minX() + 0.755 * frame.width(), frame.minY() + 0.49 * frame.height()});
        ASSERT_EQ(lamp.size(), 1u);
        EXPECT_NEAR(lamp[0]->size().width, 2.2 * b, 1e-9);
        // The small step puts the glow over its own post while leaving it behind a prop whose x +
        // y is greater by more than 0.001.
        EXPECT_DOUBLE_EQ(lamp[0]->zPosition(), z + 0.001);
        EXPECT_EQ(lamp[0]->alpha(), 0.55);
    }
    // Without both kinds among the placements, one branch of the loop would go unchecked and the
    // test would still pass.
    EXPECT_TRUE(sawScarecrow && sawLantern);
}

TEST(PlacementMapOverlay, PaintsEveryCellAboveTheTreesInItsKindsColour) {
    platform::ManualRunLoop loop;
    auto forest = ForestWallpaperScene::make({1920, 1080}, loop);
    WallpaperRenderState state = stateWith({tree(0.5, 0.5)});
    state.showsPlacementMap = true;
    forest->update(state);
    // The map is read only after an update with showsPlacementMap set, since the pointer is
    // dereferenced without a check.
    const ForestPlacementMap& map = *forest->cachedPlacementMap();
    auto cells = named(*forest, "placement-map");
    ASSERT_EQ(cells.size(), std::size_t(map.columns * map.rows));
    struct Kind {
        const char* name;
        Color color;
    };
    // The expected name and colour of each kind. A kind missing here makes `at` throw, which fails
    // the test.
    std::map<ForestPlacementSurfaceKind, Kind> kinds = {
        {ForestPlacementSurfaceKind::growable, {"growable", {0.20, 0.92, 0.36, 0.24}}},
        {ForestPlacementSurfaceKind::decorationOnly, {"decorationOnly", {0.62, 0.92, 0.30, 0.25}}},
        {ForestPlacementSurfaceKind::path, {"path", {0.62, 0.31, 0.12, 0.42}}},
        {ForestPlacementSurfaceKind::water, {"water", {0.08, 0.56, 0.95, 0.42}}},
        {ForestPlacementSurfaceKind::clearing, {"clearing", {1.00, 0.76, 0.14, 0.36}}},
        {ForestPlacementSurfaceKind::landmark, {"landmark", {0.95, 0.16, 0.20, 0.46}}}};
    std::set<std::string> seen;
    double n = double(map.columns + map.rows);
    for (std::int64_t j = 0; j < map.rows; ++j)
        for (std::int64_t i = 0; i < map.columns; ++i) {
            // Cells are expected row by row: with 10 columns, cell (2, 1) is at index 1 × 10 + 2 =
            // 12.
            auto cell = std::dynamic_pointer_cast<ShapeNode>(cells[std::size_t(j * map.columns + i)]);
            const Kind& kind = kinds.at(map.surfaceKind(i, j));
            EXPECT_EQ(*cell->userValue("surfaceKind")->string(), kind.name);
            EXPECT_EQ(cell->fillColor(), kind.color);
            EXPECT_EQ(cell->zPosition(), 95);
            seen.insert(kind.name);
            // The top corner of the cell's diamond in map coordinates. On a 10 × 10 map n is 20,
            // so cell (0, 0) gives (0.5, 0) and cell (2, 1) gives (0.55, 3/21). The path has to
            // begin at this corner for the comparison below to hold.
            ForestThemePoint top{double(i - j) / n + 0.5, double(i + j) / (n + 1)};
            EXPECT_EQ(cell->path().elements()[0].points[0], forest->landscape()->metrics.mapPoint(top));
        }
    // Makes sure the colour check has covered a varied map and not one or two kinds over and over.
    EXPECT_GE(seen.size(), 4u);
    // Above every tree.
    for (const auto& tree : spritesNamed(*forest, "world-tree")) EXPECT_LT(tree->zPosition(), 95);
}

} // namespace halloween_test

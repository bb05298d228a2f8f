// The scene's texture factory: asset and terrain-surface textures with their anchors and keys,
// the computed gradient, vignette and contact mask, the island's outlines, the tile grid of a
// one-tile layer, the path's ribbons and details, and the colour and hash helpers.

#include "WallpaperTestSupport.h"

#include "platform/scene/ShapeNode.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/scene/ForestSceneCaches.h"
#include "wallpaper/scene/ForestSceneGlowTextures.h"
#include "wallpaper/scene/ForestSpriteFootprintAnchorStore.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"
#include "world/terrain/ForestTerrainBlueprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace orvane;
using namespace orvane::testing;
using platform::scene::Color;
using platform::scene::FilteringMode;
using platform::scene::Point;
using Textures = ForestWallpaperTextures;

namespace {

// Both purges are needed: the tests below check exact counts and costs of process-wide caches, so
// a texture left by another test would spoil them, and so would one left behind for the next.
struct FreshCaches : ::testing::Test {
    void SetUp() override { ForestRenderingCacheCoordinator::purgeAll(); }
    void TearDown() override { ForestRenderingCacheCoordinator::purgeAll(); }
};

// The folder is a member, so it is made before SetUp runs and removed only after TearDown has
// purged the caches that were filled from it.
struct AssetArt : FreshCaches {
    ResourceFolder resources;
};

// The alpha of one pixel of a texture's backing image (rows from the top).
int alphaAt(const scene::Texture& texture, int x, int y) {
    // Pixels are packed four bytes each with no padding between rows, and alpha is the fourth
    // byte: pixel (150, 0) of a 300 pixel wide texture is byte 150 × 4 + 3 = 603. The coordinates
    // are not checked, so they must lie inside the texture.
    return texture.rgbaPixels()[(std::size_t(y) * texture.pixelWidth() + x) * 4 + 3];
}

// Opacity 0.9 and zOffset 0.5 are given so that a test can see them carried into the laid-out
// tiles. Without an argument the tile has no detail list at all, which is not the same as an empty
// one.
ForestThemeTile templateTile(std::optional<std::vector<std::string>> details = std::nullopt) {
    ForestThemeTile tile;
    tile.id = "terrain/base";
    tile.assetPath = "grass-01.png";
    tile.detailAssetPaths = std::move(details);
    tile.x = 0.5;
    tile.width = 1;
    tile.opacity = 0.9;
    tile.zOffset = 0.5;
    return tile;
}

} // namespace

// MARK: asset images

TEST_F(AssetArt, ArtCachedWithoutItsAnchorIsReadOnceMoreAndTheCachedTextureServes) {
    // The 12 clear rows are part of the 60, so the expected anchor height is 12 / 60 = 0.2,
    // counted from the bottom.
    auto file = resources.writeImage("assets/test/pine.png", 100, 60, {0.2, 0.5, 0.3, 1}, 12);
    auto plain = Textures::assetTexture("assets/test/pine.png", FilteringMode::linear, false);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(ForestSpriteFootprintAnchorStore::shared().anchor("assets/test/pine.png"));

    // 12 clear rows under 48 rows of art: the foot stands a fifth of the way up.
    EXPECT_EQ(Textures::assetTexture("assets/test/pine.png", FilteringMode::linear, true), plain);
    EXPECT_EQ(ForestSpriteFootprintAnchorStore::shared().anchor("assets/test/pine.png"), (Point{0.5, 0.2}));
    // Reading the file again for its anchor must not add a second entry: callers already holding
    // the first texture and later ones share the same object.
    EXPECT_EQ(ForestSceneCaches::assets().count(), 1u);

    // With the anchor known, nothing is read again.
    std::filesystem::remove(file);
    // The file is gone by now, so this call can only succeed from the cache and the anchor store.
    EXPECT_EQ(Textures::assetTexture("assets/test/pine.png", FilteringMode::linear, true), plain);
    EXPECT_EQ(Textures::footprintAnchor(std::string("assets/test/pine.png")), (Point{0.5, 0.2}));
}

// The surface is as wide as the picture and at most half as high: 300 × 400 is cut to its top 150
// rows, while 300 × 100 has fewer than 150 and keeps its 100.
TEST_F(AssetArt, TheTerrainSurfaceIsTheDiamondInTheTopOfThePicture) {
    resources.writeImage("assets/test/tall.png", 300, 400, {0.4, 0.6, 0.3, 1});
    resources.writeImage("assets/test/flat.png", 300, 100, {0.4, 0.6, 0.3, 1});
    auto tall = Textures::terrainSurfaceTexture("assets/test/tall.png");
    auto flat = Textures::terrainSurfaceTexture("assets/test/flat.png");
    ASSERT_TRUE(tall && flat);
    EXPECT_EQ(tall->size(), (scene::Size{300, 150}));
    EXPECT_EQ(flat->size(), (scene::Size{300, 100}));
    EXPECT_EQ(tall->filteringMode(), FilteringMode::linear);
    // The diamond: clear corners, the middle row painted across, the top and bottom only at the centre.
    EXPECT_EQ(alphaAt(*tall, 0, 0), 0);
    EXPECT_EQ(alphaAt(*tall, 299, 149), 0);
    EXPECT_EQ(alphaAt(*tall, 150, 0), 255);
    EXPECT_EQ(alphaAt(*tall, 150, 149), 255);
    // Rows 74 and 75 are the two middle rows of 150; columns 1 and 298 lie one pixel in from
    // either edge, so the diamond must reach practically the full width there.
    EXPECT_EQ(alphaAt(*tall, 1, 74), 255);
    EXPECT_EQ(alphaAt(*tall, 298, 75), 255);
    EXPECT_TRUE(ForestSceneCaches::assets().contains("assets/test/tall.png#terrain-surface-linear"));
    // The cost is four bytes a pixel of the cut surface, 180,000 + 120,000, and not of the picture
    // it came from; the uncut tall picture alone would be 480,000.
    EXPECT_EQ(ForestSceneCaches::assets().totalCost(), 4u * 300 * 150 + 4u * 300 * 100);
    EXPECT_EQ(Textures::terrainSurfaceTexture("assets/test/tall.png"), tall);
    // A file that cannot be found gives a null texture, so callers have to check the result.
    EXPECT_FALSE(Textures::terrainSurfaceTexture("assets/test/missing.png"));
}

// Mask samples run opposite to alpha: 0 lets the picture through and 255 hides it. In row 0 the
// half-width is 2 around the middle at 4, so column 2, centred at 2.5, is painted, and column 1,
// centred at 1.5, is 2.5 away and stays clear.
TEST(DiamondMask, ReachesFullWidthInTheMiddleRowAndAPointAtTheEnds) {
    auto mask = Textures::isometricDiamondMask(8, 4);
    ASSERT_TRUE(mask);
    // Half-widths 2, 4, 4, 2: samples whose centre lies within them of the middle are painted (0).
    std::vector<std::uint8_t> expected = {
        255, 255, 0, 0, 0, 0, 255, 255,  //
        0,   0,   0, 0, 0, 0, 0,   0,    //
        0,   0,   0, 0, 0, 0, 0,   0,    //
        255, 255, 0, 0, 0, 0, 255, 255,
    };
    EXPECT_EQ(mask->samples, expected);
    // A side of zero or less gives no mask instead of an empty one.
    EXPECT_FALSE(Textures::isometricDiamondMask(0, 4));
    EXPECT_FALSE(Textures::isometricDiamondMask(8, -1));
}

// MARK: computed textures

TEST_F(FreshCaches, AGradientRunsFromItsBottomColourUpToItsTopColour) {
    Color top{0.2, 0.4, 0.6, 1}, bottom{0.8, 0.6, 0.2, 1};
    auto gradient = Textures::gradientTexture(top, bottom);
    // The key holds the top colour first, then the bottom one, each channel with six decimals, so
    // swapping the two colours gives another entry.
    EXPECT_EQ(Textures::gradientKey(top, bottom),
              "gradient:0.200000,0.400000,0.600000,1.000000:0.800000,0.600000,0.200000,1.000000");
    ASSERT_EQ(gradient->size(), (scene::Size{4, 256}));
    auto pixels = gradient->rgbaPixels();
    // The texture is 4 pixels wide at 4 bytes each, so a row takes 16 bytes and row 255 starts at
    // byte 4080, where its first red value lies.
    auto red = [&](int row) { return pixels[std::size_t(row) * 4 * 4]; };
    // Rows count from the top, so row 0 shows the top colour, 0.2 × 255 = 51, and row 255 the
    // bottom one, 204, each to within two steps.
    EXPECT_NEAR(red(0), 0.2 * 255, 2);
    EXPECT_NEAR(red(255), 0.8 * 255, 2);
    EXPECT_EQ(Textures::gradientTexture(top, bottom), gradient);
    // 4 × 256 pixels at four bytes come to 4096. The second request above hit the cache, so the
    // cost is counted once.
    EXPECT_EQ(ForestSceneCaches::gradients().totalCost(), 4096u);
}

// The key is width divided by height, so scenes of different size but equal shape share a texture.
// A side that is zero, negative or NaN has no usable aspect and is treated as square, 1.0.
TEST_F(FreshCaches, AVignetteIsKeyedByTheScenesAspect) {
    struct Case {
        double width, height;
        const char* key;
    };
    for (Case c : {Case{1440, 900, "vignette:1.6"}, Case{1920, 1080, "vignette:1.7777777777777777"},
                   Case{800, 0, "vignette:1.0"}, Case{-5, 10, "vignette:1.0"}, Case{300, 300, "vignette:1.0"},
                   Case{NAN, 10, "vignette:1.0"}})
        EXPECT_EQ(Textures::vignetteKey(c.width, c.height), c.key) << c.width << " × " << c.height;

    // A height of 0 falls back to the square key, which is why the 300 × 300 scene below gets this
    // very texture and not a second one.
    auto square = Textures::vignetteTexture(800, 0);
    EXPECT_TRUE(ForestSceneCaches::vignettes().contains("vignette:1.0"));
    EXPECT_EQ(Textures::vignetteTexture(300, 300), square);
    // Clear in the middle, dark in the corners.
    EXPECT_LE(alphaAt(*square, 128, 128), 1);
    // Full darkness is an alpha of 0.92 × 255, about 235; the corner pixel may differ from it by
    // up to 6.
    EXPECT_NEAR(alphaAt(*square, 0, 0), 0.92 * 255, 6);
}

TEST_F(FreshCaches, ATextureThatCannotBeDrawnIsTheSoftDotUncached) {
    // So wide a scene cannot be squeezed into the vignette's square.
    auto texture = Textures::vignetteTexture(1e300, 1e-300);
    EXPECT_EQ(texture, ForestSceneGlowTextures::softDot());
    // The fallback must stay out of the cache, or the vignette's key would go on serving a soft
    // dot.
    EXPECT_EQ(ForestSceneCaches::vignettes().count(), 0u);
}

TEST_F(FreshCaches, TheContactMaskIsABandUnderTheIslandsFrontEdges) {
    auto mask = Textures::forestContactMaskTexture(20, 20, 1.65);
    EXPECT_TRUE(ForestSceneCaches::contactMasks().contains("forest-contact:20x20:1.65"));
    // A whole depth is still written with a decimal, 2 as 2.0, so the key has one form for the
    // same number.
    EXPECT_EQ(Textures::forestContactMaskKey(12, 30, 2), "forest-contact:12x30:2.0");
    ASSERT_EQ(mask->size(), (scene::Size{512, 256}));
    auto outline = Textures::islandSilhouettePoints(20, 20, 1.65);
    // In the outline, points 4 and 2 are the lower left and lower right corners and point 3 is the
    // lowest one, so the front edges run from 4 to 3 and from 3 to 2.
    double left = outline[4].x, right = outline[2].x;
    for (int j = 0; j < 512; ++j) {
        double u = (j + 0.5) / 512;
        if (u >= left && u <= right) continue;
        for (int i = 0; i < 256; ++i) ASSERT_EQ(alphaAt(*mask, j, i), 0) << j << ", " << i;
    }
    // A quarter of the way across, on the left front edge: full strength from 0.012 to 0.035
    // below the edge, nothing 0.05 above it or 0.14 below it.
    int column = 127;
    // Pixel centres lie half a pixel in, so column 127 stands at 127.5 / 512, about 0.249.
    double u = (column + 0.5) / 512;
    // Linear interpolation between corners 4 and 3 gives the edge's height in this column: from
    // 0.528 at the left to 1.016 at the bottom, it is about 0.771 here.
    double edge = outline[4].y + (outline[3].y - outline[4].y) * (u - left) / (outline[3].x - left);
    // This turns a height back into the row whose centre is nearest, undoing (row + 0.5) / 256:
    // edge + 0.02 is about 0.791, which is row 202.
    auto row = [&](double v) { return int(std::round(v * 256 - 0.5)); };
    EXPECT_EQ(alphaAt(*mask, column, row(edge + 0.02)), 255);
    EXPECT_EQ(alphaAt(*mask, column, row(edge - 0.05)), 0);
    EXPECT_EQ(alphaAt(*mask, column, row(edge + 0.14)), 0);
}

// MARK: island geometry

TEST(IslandOutline, TheSidesHangBelowTheTopFaceByTheDepth) {
    // Points are fractions of the island's box. Across, the unit is columns + rows = 40; down, it
    // is one more, 41, so the bottom corner of the top face ends at 40 / 41 and not at 1.
    auto top = Textures::islandTopFacePoints(20, 20);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0], (ForestThemePoint{0.5, 0}));
    EXPECT_EQ(top[1], (ForestThemePoint{20.0 / 40 + 0.5, 20.0 / 41}));
    EXPECT_EQ(top[2], (ForestThemePoint{0.5, 40.0 / 41}));
    EXPECT_EQ(top[3], (ForestThemePoint{0.5 - 20.0 / 40, 20.0 / 41}));

    auto outline = Textures::islandSilhouettePoints(20, 20, 1.65);
    // The depth is measured in the same unit as the heights, so 1.65 hangs the sides down by 1.65
    // / 41, about 0.04.
    double k = 1.65 / 41;
    // The order is back corner, right corner, then the lowered right, bottom and left corners,
    // then the left corner. The top face's own bottom corner is left out because it lies inside
    // the outline.
    ASSERT_EQ(outline.size(), 6u);
    EXPECT_EQ(outline[0], top[0]);
    EXPECT_EQ(outline[1], top[1]);
    EXPECT_DOUBLE_EQ(outline[2].y, top[1].y + k);
    EXPECT_DOUBLE_EQ(outline[3].y, top[2].y + k);
    EXPECT_DOUBLE_EQ(outline[4].y, top[3].y + k);
    EXPECT_EQ(outline[5], top[3]);
}

TEST(IslandOutline, ADepthFromAThemeFileIsBroughtIntoRange) {
    struct Case {
        double given, drawn;
    };
    // Finite depths are clamped to 0 to 40, but a value that is not finite becomes 0: 1e300 gives
    // 40 while infinity gives 0.
    for (Case c : {Case{1.65, 1.65}, Case{0, 0}, Case{-1, 0}, Case{40, 40}, Case{1e300, 40}, Case{NAN, 0},
                   Case{INFINITY, 0}, Case{-INFINITY, 0}})
        EXPECT_EQ(Textures::islandDepthFraction(c.given), c.drawn) << c.given;
    // The outline and the key apply the same limit themselves, so a wild depth neither stretches
    // the island nor puts a NaN into a cache key.
    EXPECT_EQ(Textures::islandSilhouettePoints(20, 20, 1e300), Textures::islandSilhouettePoints(20, 20, 40));
    EXPECT_EQ(Textures::forestContactMaskKey(20, 20, NAN), "forest-contact:20x20:0.0");
}

TEST(TemplateTiles, OnlyAOneTileLayerOnAGridLargerThanOneCellIsLaidOut) {
    ForestThemeTile second = templateTile();
    second.id = "second";
    // An empty layer and one with two tiles come back unchanged; only a single tile is taken as a
    // template to repeat.
    std::vector<std::vector<ForestThemeTile>> unchanged = {{}, {templateTile(), second}};
    for (const auto& tiles : unchanged) EXPECT_EQ(Textures::expandTemplateTile(tiles, 20, 20, "forest-edge"), tiles);
    EXPECT_EQ(Textures::expandTemplateTile({templateTile()}, 1, 1, "forest-edge"), std::vector{templateTile()});
    // A grid with no cells keeps the template too, so the layer does not vanish.
    EXPECT_EQ(Textures::expandTemplateTile({templateTile()}, 0, -3, "forest-edge"), std::vector{templateTile()});
}

TEST(TemplateTiles, EveryCellGetsATileInRowOrder) {
    auto tiles = Textures::expandTemplateTile({templateTile({{"detail-a.png", "detail-b.png"}})}, 3, 2, "no-blueprint");
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ(tiles[0].id, "terrain/base:0:0");
    EXPECT_EQ(tiles[1].id, "terrain/base:1:0");
    EXPECT_EQ(tiles[3].id, "terrain/base:0:1");
    // Column 2, row 1 of a 3 × 2 grid.
    const ForestThemeTile& tile = tiles[5];
    // With 3 + 2 = 5 units across, the tile's x is (2 - 1) / 5 + 0.5 = 0.7. Its y is (2 + 1) / 6 =
    // 0.5, and each tile is two units wide, 2 / 5.
    EXPECT_DOUBLE_EQ(tile.x, 1.0 / 5 + 0.5);
    EXPECT_DOUBLE_EQ(tile.y, 3.0 / 6);
    EXPECT_DOUBLE_EQ(tile.width, 2.0 / 5);
    EXPECT_EQ(tile.opacity, 0.9);
    // The detail list is used up while laying out, so a finished tile no longer carries it.
    EXPECT_FALSE(tile.detailAssetPaths);
    // Each diagonal step draws a little further in front.
    for (const ForestThemeTile& t : tiles) {
        // The prefix "terrain/base:" is 13 characters long, so the column is character 13 and the
        // row character 15. This only works while both are single digits, as in a 3 × 2 grid.
        int c = std::stoi(t.id.substr(13, 1)), r = std::stoi(t.id.substr(15, 1));
        // The steps add to the template's own offset: the tile in column 2, row 1 gets 0.5 + 3 ×
        // 0.001 = 0.503.
        EXPECT_DOUBLE_EQ(t.zOffset, 0.5 + (c + r) * 0.001) << t.id;
    }
    // ((1 × 73856093) XOR (1 × 19349663)) mod 13 is 12: the first cell keeps the template's art.
    EXPECT_EQ(tiles[0].assetPath, "grass-01.png");
}

TEST(TemplateTiles, DetailArtIsScatteredByTheCellsHashButNeverNearThePath) {
    std::vector<std::string> details = {"detail-a.png", "detail-b.png", "detail-c.png"};
    // The hash is worked out again here, apart from the factory, in 64-bit arithmetic. Adding 1
    // keeps column 0 and row 0 from multiplying to zero.
    auto hashOf = [](std::uint64_t c, std::uint64_t r) { return ((c + 1) * 73856093u) ^ ((r + 1) * 19349663u); };
    auto expect = [&](std::string_view layoutID, const std::set<ForestGridCoordinate>& plain) {
        auto tiles = Textures::expandTemplateTile({templateTile(details)}, 20, 20, layoutID);
        ASSERT_EQ(tiles.size(), 400u);
        int detailed = 0;
        for (std::int64_t r = 0; r < 20; ++r) {
            for (std::int64_t c = 0; c < 20; ++c) {
                std::uint64_t h = hashOf(c, r);
                // A hash divisible by 13 earns detail art, and the quotient picks which: a hash of
                // 26 gives 26 / 13 = 2, so detail-c.png. Cells in the plain set keep the grass
                // whatever their hash.
                std::string wanted = h % 13 == 0 && !plain.count({c, r}) ? details[(h / 13) % 3] : "grass-01.png";
                EXPECT_EQ(tiles[r * 20 + c].assetPath, wanted) << layoutID << " " << c << ", " << r;
                detailed += wanted != "grass-01.png";
            }
        }
        // Without a single detailed cell the comparison above would pass on plain grass alone and
        // show nothing about the scatter.
        EXPECT_GT(detailed, 0) << layoutID;
    };
    expect("no-blueprint", {});
    // On and beside the path only the plain grass, except where the pond lies.
    const ForestTerrainBlueprint* blueprint = ForestTerrainBlueprint::blueprint("forest-edge");
    ASSERT_TRUE(blueprint);
    std::set<ForestGridCoordinate> plain;
    auto cells = blueprint->terrainCells(20, 20);
    // Cells without a terrain entry count as plain too; only those known to be water are left to
    // the hash.
    for (const ForestGridCoordinate& cell : blueprint->cellsNearPath(20, 20, 1)) {
        auto found = cells.find(cell);
        if (found == cells.end() || !found->second.isWater()) plain.insert(cell);
    }
    ASSERT_FALSE(plain.empty());
    expect("forest-edge", plain);
}

// MARK: paths

TEST(PathShapes, ARibbonNeedsTwoPointsAndIsFixedByItsSeed) {
    EXPECT_TRUE(Textures::pathRibbonPath({}, 41, 10).isEmpty());
    EXPECT_TRUE(Textures::pathRibbonPath({{5, 5}}, 41, 10).isEmpty());
    // Three points on a straight line give one outline point on either side of each, six in all.
    std::vector<Point> line = {{0, 0}, {100, 0}, {200, 0}};
    auto ribbon = Textures::pathRibbonPath(line, 41, 10);
    EXPECT_EQ(Textures::pathRibbonPath(line, 41, 10), ribbon);
    EXPECT_NE(Textures::pathRibbonPath(line, 83, 10), ribbon);
    // Six outline points smoothed: a move, six curves, a close.
    EXPECT_EQ(ribbon.elements().size(), 8u);
    EXPECT_EQ(ribbon.elements().back().verb, scene::Path::Verb::close);
    // Between 0.72 and 1.18 half-widths each side, give or take the offset of ±0.12.
    auto bounds = ribbon.bounds();
    // The limits follow from the shares: at least 0.72 - 0.12 = 0.6 and at most 1.18 + 0.12 = 1.3
    // half-widths, so 6 to 13 for a half-width of 10.
    EXPECT_GT(bounds.maxY(), 10 * 0.6);
    EXPECT_LT(bounds.maxY(), 10 * 1.3);
    EXPECT_LT(bounds.minY(), -10 * 0.6);
    EXPECT_GT(bounds.minY(), -10 * 1.3);
}

TEST(PathShapes, ASmoothClosedPathCurvesThroughTheEdgeMidpoints) {
    EXPECT_TRUE(Textures::smoothClosedPath({}).isEmpty());
    // The given points serve only as controls, and the curve touches the edge midpoints instead,
    // which rounds the corners off. Three points make a move, three curves and a close.
    auto path = Textures::smoothClosedPath({{0, 0}, {10, 0}, {10, 10}});
    const auto& e = path.elements();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].points[0], (Point{5, 5}));   // between the last point and the first
    EXPECT_EQ(e[1].points[0], (Point{0, 0}));   // control: the first point
    EXPECT_EQ(e[1].points[1], (Point{5, 0}));
    EXPECT_EQ(e[3].points[0], (Point{10, 10}));
    // The last curve ends where the move began, so the close adds no visible segment.
    EXPECT_EQ(e[3].points[1], (Point{5, 5}));
    EXPECT_EQ(e[4].verb, scene::Path::Verb::close);
}

TEST(PathShapes, DetailsAreTwentyThreeFlecksAlongThePath) {
    auto parent = scene::Node::make();
    // A single point gives the flecks no line to lie along, so nothing is added.
    Textures::addPathDetails(*parent, {{3, 3}}, 40, 1);
    EXPECT_TRUE(parent->children().empty());

    Textures::addPathDetails(*parent, {{0, 0}, {400, 0}}, 40, 0.5);
    ASSERT_EQ(parent->children().size(), 23u);
    // The shades repeat every three flecks and are multiplied by the opacity passed in, so the
    // first fleck has 0.5 × 0.2 = 0.1.
    const double shades[] = {0.2, 0.12, 0.18};
    for (std::size_t i = 0; i < 23; ++i) {
        auto fleck = std::dynamic_pointer_cast<scene::ShapeNode>(parent->children()[i]);
        ASSERT_TRUE(fleck);
        EXPECT_EQ(fleck->name(), "modular-path-detail");
        // Tiny steps give each fleck its own depth, while the last one still stands at only
        // 0.00222.
        EXPECT_DOUBLE_EQ(fleck->zPosition(), 0.002 + i * 0.00001);
        EXPECT_DOUBLE_EQ(fleck->fillColor().alpha, 0.5 * shades[i % 3]);
        // Spread along the line in order, close to it.
        auto bounds = fleck->path().bounds();
        // The 0.55 and 23.1 keep the flecks off the ends: the first lies near 9.5 and the last
        // near 390.5 of 400.
        EXPECT_NEAR(bounds.midX(), (i + 0.55) / 23.1 * 400, 2);
        EXPECT_LT(std::abs(bounds.midY()), 40 * 0.05);
    }
    EXPECT_EQ(std::dynamic_pointer_cast<scene::ShapeNode>(parent->children()[0])->fillColor().red,
              ForestWallpaperScene::color("#554A37").red);
}

// MARK: colour and numbers

TEST(ColourHelpers, LuminanceAndTheLuminanceMatchedMix) {
    EXPECT_DOUBLE_EQ(Textures::relativeLuminance(Color::white()), 1);
    EXPECT_DOUBLE_EQ(Textures::relativeLuminance(Color::black()), 0);
    // Channels are made linear before weighting, so half grey has a luminance of about 0.214 and
    // not 0.5.
    EXPECT_NEAR(Textures::relativeLuminance({0.5, 0.5, 0.5, 1}), 0.2140, 1e-4);

    Color grass = ForestWallpaperScene::color("#6C7849");
    // One colour is lighter than the grass and the other darker, so each of the two shifts below
    // is reachable with one of them.
    for (Color other : {Color{0.9, 0.9, 0.8, 1}, Color{0.1, 0.15, 0.1, 1}}) {
        // Keeping the luminance means not moving at all.
        EXPECT_LT(Textures::luminanceMatchedMix(grass, other, 0), std::ldexp(1.0, -32));
        for (double delta : {0.045, -0.05}) {
            // Mixing towards a lighter colour can only raise the luminance and towards a darker
            // one only lower it, so the other pairs have no answer to check.
            bool reachable = (delta > 0) == (Textures::relativeLuminance(other) > Textures::relativeLuminance(grass));
            if (!reachable) continue;
            double f = Textures::luminanceMatchedMix(grass, other, delta);
            Color mix{grass.red + (other.red - grass.red) * f, grass.green + (other.green - grass.green) * f,
                      grass.blue + (other.blue - grass.blue) * f, 1};
            // The shift is relative to the grass: 0.045 asks for a mix with 1.045 times its
            // luminance.
            EXPECT_NEAR(Textures::relativeLuminance(mix), (1 + delta) * Textures::relativeLuminance(grass), 1e-8);
        }
    }
    // A target beyond the other colour stops at it.
    EXPECT_GT(Textures::luminanceMatchedMix(grass, Color{0.5, 0.55, 0.4, 1}, 10), 0.999999);
}

TEST(ColourHelpers, TheUnitHashIsFixedPerSeed) {
    EXPECT_DOUBLE_EQ(Textures::unitHash(104729), 0.1811);
    for (std::uint64_t seed : {0ull, 1ull, 41ull, 0xFFFFFFFFFFFFFFFFull}) {
        double u = Textures::unitHash(seed);
        EXPECT_GE(u, 0);
        EXPECT_LE(u, 1);
        // Values come in steps of 1 / 10000, so rounding to four decimals must change nothing.
        // Both 0 and 1 are allowed.
        EXPECT_DOUBLE_EQ(std::round(u * 10000) / 10000, u);
    }
    EXPECT_EQ(Textures::smoothstep(0.5), 0.5);
    // NaN compares false with everything and could slip through a plain clamp, so it is pinned to
    // 0 here.
    EXPECT_EQ(Textures::clamp01(NAN), 0);
    EXPECT_EQ(Textures::clamp01(1.5), 1);
}

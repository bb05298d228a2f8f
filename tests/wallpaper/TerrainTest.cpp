// The island itself: which layers a map variant draws, the sides with their soil and lip, the
// light zones, the pond, the depth a theme may give the sides, and the rule every art sprite
// follows.

#include "LandscapeTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/Renderer.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/scene/ForestIslandSoil.h"
#include "wallpaper/scene/ForestSceneColors.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>

using namespace orvane;
using namespace orvane::testing;
using platform::scene::Color;
using platform::scene::CropNode;
using platform::scene::FilteringMode;
using platform::scene::Point;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using Textures = ForestWallpaperTextures;

namespace {

// Members are initialised in the order they are declared, and later ones read earlier ones: the
// grid, metrics, palette and edge style come from the state, and the scene needs the loop. Keep
// that order when adding a field. The metrics are worked out once, so a test that changes the grid
// afterwards still uses the map frame of the original state.
struct Terrain : ::testing::Test {
    platform::ManualRunLoop loop;
    std::shared_ptr<RecordingScene> forest = RecordingScene::make(loop);
    WallpaperRenderState state = stateWith({});
    WallpaperCanvasLayout grid = state.canvasLayout.normalized(1440, 900);
    ForestWallpaperRendererMetrics metrics = ForestWallpaperRendererMetrics::make({1440, 900}, state, {});
    WallpaperBackgroundPalette palette = backgroundPalette(state.theme, false, false);
    ForestIslandEdgeStyle edge = ForestWallpaperScene::islandEdgeStyle(state.theme);

    void terrain(const ForestThemeMapVariant& variant, const ForestThemeMapVariant& reference,
                 const std::string& layoutID = "forest-edge") {
        // Passes the fixture's current fields, so a test can change the grid or edge style before
        // calling this. Nodes are added to those already there, which is why tests that draw twice
        // clear the scene in between.
        forest->addTerrain(variant, reference, metrics, grid, layoutID, edge, palette);
    }
    long count(const char* name) const { return long(named(*forest, name).size()); }
};

// The id doubles as the file name and is what the tests compare in the recorded surface details.
ForestThemeSpriteLayer detail(const char* id) {
    ForestThemeSpriteLayer layer;
    layer.id = id;
    layer.assetPath = std::string("assets/focus-forest-cozy-v2/environment/grass/") + id + ".png";
    layer.width = 0.05;
    layer.opacity = 1;
    return layer;
}

// Width and position are fractions of the map, not points; the two tiles made with this differ
// only in id and x.
ForestThemeTile tile(const char* id, double x) {
    ForestThemeTile t;
    t.id = id;
    t.assetPath = "assets/focus-forest-cozy-v2/terrain/grass-moss-b-01.png";
    t.x = x;
    t.y = 0.3;
    t.width = 0.2;
    t.opacity = 1;
    return t;
}

// The reference (1.6) variant of the built-in theme, with one detail sprite of its own.
ForestThemeMapVariant referenceVariant() {
    ForestThemeMapVariant reference = ForestTheme::builtIn().mapVariant(1.6);
    // Replaces the theme's own sprite layers, so a borrowed detail can be recognised by its id
    // alone.
    reference.spriteLayers = {detail("reference-detail")};
    return reference;
}

// Shoelace sum: positive when the corners run counterclockwise with y pointing up, negative when
// clockwise. The unit square from (0, 0) over (1, 0) and (1, 1) to (0, 1) gives (0 + 1 + 1 + 0) /
// 2 = 1.
double signedArea(const std::vector<Point>& polygon) {
    double area = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

// Within `slack` points of a convex polygon.
bool nearPolygon(Point p, const std::vector<Point>& polygon, double slack) {
    // Turns the sign of the edge test so that inside is positive whichever way the corners run.
    double orientation = signedArea(polygon) > 0 ? 1 : -1;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        Point edge = b - a;
        double length = std::hypot(edge.x, edge.y);
        // Two equal corners form an edge without direction; it excludes nothing, and dividing by
        // its length would spoil the test.
        if (length == 0) continue;
        // The cross product divided by the edge length is the distance from the edge's line in
        // points, positive on the inner side. A point 1 outside passes with a slack of 1.5, one 2
        // outside fails. Near a corner the distance to the corner itself may be a little more than
        // the slack.
        double inside = orientation * (edge.x * (p.y - a.y) - edge.y * (p.x - a.x)) / length;
        if (inside < -slack) return false;
    }
    return true;
}

} // namespace

TEST_F(Terrain, AVariantBorrowsWhatItLacksFromTheReferenceVariant) {
    // Tiles are borrowed whenever the variant has none, but details only when it has neither tiles
    // nor details. A variant with its own tiles and no details is therefore drawn without any,
    // since the borrowed ones belong to another ground.
    ForestThemeMapVariant reference = referenceVariant();
    struct Case {
        const char* what;
        bool ownTiles, ownDetails;
        long tiles;
        std::vector<std::string> details;
    };
    ForestThemeTileLayer own{"own", 1, 12, {tile("a", 0.3), tile("b", 0.7)}};
    // 400 is the reference's single template tile repeated over the 20 × 20 grid; 2 is the
    // variant's own pair, drawn as it stands.
    for (const Case& c : {Case{"nothing of its own", false, false, 400, {"reference-detail"}},
                          Case{"tiles but no details", true, false, 2, {}},
                          Case{"details but no tiles", false, true, 400, {"own-detail"}},
                          Case{"both", true, true, 2, {"own-detail"}}}) {
        // Terrain is added to what the scene already holds, so without this the tile counts would
        // add up from case to case.
        forest->removeAllChildren();
        ForestThemeMapVariant variant;
        if (c.ownTiles) variant.tileLayers = {own};
        if (c.ownDetails) variant.spriteLayers = {detail("own-detail")};
        terrain(variant, reference);
        EXPECT_EQ(count("map-layer"), c.tiles) << c.what;
        std::vector<std::string> details;
        for (const auto& layer : forest->surfaceDetails) details.push_back(layer.id);
        EXPECT_EQ(details, c.details) << c.what;
    }
}

TEST_F(Terrain, OnlyAOneTileLayerIsTheGroundWithSidesLightPathAndPond) {
    ForestThemeMapVariant variant;
    // Two tiles in one layer make it a finished picture and not a template to repeat, so the
    // ground parts are left out although the grid has 20 × 20 cells.
    variant.tileLayers = {{"picture", 0.8, 12, {tile("a", 0.3), tile("b", 0.7)}}};
    terrain(variant, referenceVariant());
    auto tiles = named(*forest, "map-layer");
    ASSERT_EQ(tiles.size(), 2u);
    // The layer's opacity of 0.8 reaches the sprite, the tile's own being 1.
    EXPECT_DOUBLE_EQ(tiles[0]->alpha(), 0.8);
    for (const char* name : {"terrain-depth", "terrain-underlay", "terrain-macro-variation", "pond-surface"})
        EXPECT_EQ(count(name), 0) << name;
    EXPECT_TRUE(forest->calls == std::vector<std::string>{"surface-details"});

    // A grid of one cell: its one tile and its light, but no sides.
    forest->removeAllChildren();
    // The recorded calls are kept apart from the nodes, so removing the children does not empty
    // them.
    forest->calls.clear();
    // The grid is set on the fixture after the metrics were made, so the single cell is drawn on
    // the same map frame as before.
    grid.gridColumns = grid.gridRows = 1;
    terrain(ForestTheme::builtIn().mapVariant(1.6), referenceVariant());
    EXPECT_EQ(count("map-layer"), 1);
    EXPECT_EQ(count("terrain-macro-variation"), 1);
    for (const char* name : {"terrain-depth", "terrain-edge-material", "terrain-grass-lip", "terrain-underlay"})
        EXPECT_EQ(count(name), 0) << name;
    EXPECT_EQ(forest->calls, (std::vector<std::string>{"modular-path", "surface-details"}));
}

TEST_F(Terrain, TilesSitOnTheirCellsOnePointWider) {
    terrain(ForestTheme::builtIn().mapVariant(1.6), referenceVariant());
    auto tiles = named(*forest, "map-layer");
    ASSERT_EQ(tiles.size(), 400u);
    // Repeats the template with the same grid and layout id as the drawing, so both lists match
    // index by index.
    auto expanded = Textures::expandTemplateTile(ForestTheme::defaultTerrainTileLayers()[0].tiles, 20, 20, "forest-edge");
    // The first tile, one just past the first twenty, and the last of the 400.
    for (std::size_t i : {0u, 21u, 399u}) {
        auto sprite = std::dynamic_pointer_cast<SpriteNode>(tiles[i]);
        EXPECT_EQ(sprite->position(), metrics.mapPoint({expanded[i].x, expanded[i].y}));
        // The extra point is added after scaling, so it stays one point at any map size. The
        // height is half the widened width and grows with it by half a point.
        EXPECT_DOUBLE_EQ(sprite->size().width, expanded[i].width * metrics.mapFrame.width + 1);
        EXPECT_DOUBLE_EQ(sprite->size().height, sprite->size().width / 2);
        EXPECT_EQ(sprite->anchorPoint(), (Point{0.5, 1}));
        EXPECT_DOUBLE_EQ(sprite->zPosition(), 10 + expanded[i].zOffset);
    }
}

TEST(IslandSoil, WholeRepeatsAlongASideAndTheLastCutToFit) {
    using Segment = ForestIslandSoil::Segment;
    // A 600-point side 1,080 points deep: art of 5 × 27 repeats every 200 points, 2 × 9 every 240.
    EXPECT_EQ(ForestIslandSoil::repeatCount(600, 1080, {5, 27}), 3);
    // One repeat keeps the art's proportions at the side's depth: 1080 × 5 / 27 = 200 points and
    // 600 / 200 = 3 above, 1080 × 2 / 9 = 240 and 600 / 240 = 2.5 here.
    EXPECT_EQ(ForestIslandSoil::repeatCount(600, 1080, {2, 9}), 2.5);
    // One repeat would be 10,800 points long; the count is raised to 1, so the art is fitted to
    // the side and not cut to a sliver.
    EXPECT_EQ(ForestIslandSoil::repeatCount(600, 1080, {100, 10}), 1);  // the side is shorter than one repeat
    // A repeat would measure 0.001 points and ask for 600,000 sprites; holding it to at least one
    // point limits the count to the side's length.
    EXPECT_EQ(ForestIslandSoil::repeatCount(600, 0.001, {10, 10}), 600); // repeats thinner than a point
    EXPECT_EQ(ForestIslandSoil::segments(1), (std::vector<Segment>{{0, 1, 1}}));
    EXPECT_EQ(ForestIslandSoil::segments(3), (std::vector<Segment>{{0, 1.0 / 3, 1}, {1.0 / 3, 2.0 / 3, 1}, {2.0 / 3, 1, 1}}));
    // A whole repeat covers 1 / 2.5 = 0.4 of the side. Two of them reach 0.8, and the remaining
    // 0.2 is half a repeat, so the last segment shows half of the texture.
    auto half = ForestIslandSoil::segments(2.5);
    ASSERT_EQ(half.size(), 3u);
    EXPECT_EQ(half[0], (Segment{0, 0.4, 1}));
    EXPECT_EQ(half[1], (Segment{0.4, 0.8, 1}));
    EXPECT_NEAR(half[2].start, 0.8, 1e-15);
    EXPECT_EQ(half[2].end, 1);
    EXPECT_NEAR(half[2].textureShare, 0.5, 1e-15);
    // A count that is not a number yields no segments at all.
    EXPECT_TRUE(ForestIslandSoil::segments(NAN).empty());
}

TEST_F(Terrain, SoilSegmentsFollowTheSlantedSides) {
    forest->addTerrainEdge(metrics, grid, edge, palette, 1, 9);
    auto sides = named(*forest, "terrain-edge-material");
    ASSERT_EQ(sides.size(), 2u);
    auto corners = Textures::islandTopFacePoints(20, 20);
    // The depth fraction is divided by columns + rows + 1, here 20 + 20 + 1 = 41, and the result
    // is a share of the map's height.
    double depth = 1.65 / 41 * metrics.mapFrame.height;
    const CanvasRect& f = metrics.mapFrame;
    // Maps a scene point to the unit square of the map frame, the space the warp corners are given
    // in. The frame's y is measured down from the top of the 900-point scene while scene points
    // count up, so the frame's lower edge lies at 900 - y - height.
    auto unit = [&](Point p) { return Point{(p.x - f.x) / f.width, (p.y - (900 - f.y - f.height)) / f.height}; };
    struct Side {
        ForestThemePoint from, to;
        double alpha, z;
    };
    // The left side runs from corner 3 to corner 2 and the right one from corner 2 to corner 1;
    // the right one is fainter and lies slightly higher.
    Side expected[] = {{corners[3], corners[2], 0.86, 8.06}, {corners[2], corners[1], 0.74, 8.07}};
    for (std::size_t s = 0; s < 2; ++s) {
        const auto& container = *sides[s];
        Point a = metrics.mapPoint(expected[s].from), b = metrics.mapPoint(expected[s].to);
        // The art is twice as wide as high, so one repeat is two depths long.
        double repeats = ForestIslandSoil::repeatCount(std::hypot(b.x - a.x, b.y - a.y), depth, {512, 256});
        EXPECT_DOUBLE_EQ(container.userValue("repeatCount")->number().value(), repeats);
        EXPECT_EQ(container.userValue("preservesAspectRatio")->boolean(), true);
        EXPECT_DOUBLE_EQ(container.zPosition(), expected[s].z);
        const auto& segments = container.children();
        // A part repeat still needs a sprite of its own, so 2.5 repeats make three segments.
        ASSERT_EQ(segments.size(), std::size_t(std::ceil(repeats)));
        auto firstSegment = std::dynamic_pointer_cast<SpriteNode>(segments.front());
        auto lastSegment = std::dynamic_pointer_cast<SpriteNode>(segments.back());
        auto near = [](Point p, Point q) { return std::abs(p.x - q.x) < 1e-9 && std::abs(p.y - q.y) < 1e-9; };
        EXPECT_TRUE(near(firstSegment->warp()->upperLeft, unit(a)));
        // The sides drop straight down: the lower corner has the same x and lies one depth below.
        EXPECT_TRUE(near(firstSegment->warp()->lowerLeft, unit(a - Point{0, depth})));
        // The last segment ends at the corner and shows only the part of the art that fits.
        auto w = *lastSegment->warp();
        // A segment is a parallelogram, so its top edge equals its bottom edge; adding that to the
        // upper left corner gives the upper right.
        Point upperRight = w.upperLeft + (w.lowerRight - w.lowerLeft);
        EXPECT_TRUE(near(upperRight, unit(b)));
        // Holds because the count is not whole here: 2.5 repeats would leave 512 × 0.5 = 256
        // pixels. With a whole count the fraction is 0 while the last segment shows the full art,
        // so choose sizes with that in mind.
        EXPECT_NEAR(lastSegment->texture()->size().width, 512 * (repeats - std::floor(repeats)), 1e-6);
        EXPECT_EQ(firstSegment->texture()->size().width, 512);
        EXPECT_DOUBLE_EQ(firstSegment->alpha(), expected[s].alpha);
        EXPECT_EQ(lastSegment->userValue("repeatSegment")->integer(), std::int64_t(segments.size() - 1));
    }
}

TEST_F(Terrain, TheLightZonesLightenTowardsTheUpperLeftAndShadeTheLowerRight) {
    terrain(ForestTheme::builtIn().mapVariant(1.6), referenceVariant());
    auto zones = first<CropNode>(*forest, "terrain-macro-variation");
    ASSERT_TRUE(zones);
    EXPECT_DOUBLE_EQ(zones->zPosition(), 10.018);
    ASSERT_EQ(zones->children().size(), 3u);
    Color grass = ForestSceneColors::terrainReference();
    double base = Textures::relativeLuminance(grass);
    for (const auto& node : zones->children()) {
        auto zone = std::dynamic_pointer_cast<SpriteNode>(node);
        double delta = zone->userValue("targetLuminanceDelta")->number().value();
        Color c = zone->color();
        double k = zone->alpha();
        // Ordinary alpha blending over the grass: a red of 0.4 under a zone of red 1 at alpha 0.1
        // becomes 0.4 + 0.6 × 0.1 = 0.46.
        Color laid{grass.red + (c.red - grass.red) * k, grass.green + (c.green - grass.green) * k,
                   grass.blue + (c.blue - grass.blue) * k, 1};
        double ratio = Textures::relativeLuminance(laid) / base;
        // The alpha must be solved from the stated target: a delta of 0.1 means the blended grass
        // has 1.1 times its own luminance, and a negative delta darkens it.
        EXPECT_NEAR(ratio, 1 + delta, 1e-6) << *zone->userValue("id")->string();
        bool shade = *zone->userValue("id")->string() == "lower-right-shade";
        EXPECT_EQ(ratio < 1, shade);
    }
}

TEST_F(Terrain, ThePondLiesOnItsCentreAndTurnsVioletAtHalloween) {
    for (bool halloween : {false, true}) {
        state.wallpaperSettings.halloweenDecorationsEnabled = halloween;
        // Goes through a full update, and the second one must replace the first pond: the lookup
        // takes the first match and would otherwise find the plain one again.
        forest->update(state);
        auto pond = first<SpriteNode>(*forest, "pond-surface");
        ASSERT_TRUE(pond);
        const ForestTerrainBlueprint& blueprint = *ForestTerrainBlueprint::blueprint("forest-edge");
        // The picture is half as wide again as the pond's share of the map. A map of 1,000 points
        // and a share of 0.2 would give 300 by 225.
        double width = metrics.mapFrame.width * blueprint.pondWidthFraction * 1.5;
        EXPECT_DOUBLE_EQ(pond->size().width, width);
        EXPECT_DOUBLE_EQ(pond->size().height, 0.75 * width);
        EXPECT_EQ(pond->anchorPoint(), (Point{0.5, 0.6}));
        EXPECT_EQ(pond->position(), metrics.surfacePoint(blueprint.pondCenter));
        EXPECT_DOUBLE_EQ(pond->zPosition(), 10.05);
        EXPECT_EQ(pond->colorBlendFactor(), halloween ? 0.55 : 0);
        // At a blend factor of 0 the colour has no effect, so it is compared only when the tint is
        // on.
        if (halloween) {
            EXPECT_EQ(pond->color(), ForestWallpaperScene::color("#7A6FB0"));
        }
    }
}

TEST(IslandLip, TheLipPictureStaysInItsBandWhereverTheIslandIs) {
    ForestRenderingCacheCoordinator::purgeAll();
    ResourceFolder resources;
    // Opaque throughout, so a pixel the lip covers shows up in the alpha check below.
    resources.writeImage("assets/test/lip-band.png", 64, 32, {0.3, 0.6, 0.2, 1});
    platform::ManualRunLoop loop;
    ForestIslandEdgeStyle edge = ForestWallpaperScene::islandEdgeStyle(ForestTheme::builtIn());
    edge.grassLipAssetPath = "assets/test/lip-band.png";
    edge.depthFraction = 20;  // a deep side, so the band is many pixels high
    scene::Size size{800, 500};
    // The map's centre is moved through the scene, near the corners too, since a warp worked out
    // against the wrong frame could still look right in the middle.
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0.5, 0.5}, {0.15, 0.2}, {0.85, 0.85}, {0.9, 0.1}}) {
        auto forest = ForestWallpaperScene::make(size, loop);
        WallpaperRenderState state = stateWith({});
        state.canvasLayout = {x, y, 0.45, 20, 20};
        auto metrics = ForestWallpaperRendererMetrics::make(size, state, {});
        WallpaperCanvasLayout grid = state.canvasLayout.normalized(size.width, size.height);
        forest->addTerrainEdge(metrics, grid, edge, backgroundPalette(state.theme, false, false), 1, 9);
        auto lips = named(*forest, "terrain-grass-lip-texture");
        ASSERT_EQ(lips.size(), 2u);
        // The list shares ownership of the two lip sprites, so they outlive the removal. Put back
        // alone, they are the sole source of drawn pixels.
        forest->removeAllChildren();
        for (const auto& lip : lips) forest->addChild(lip);

        auto corners = Textures::islandTopFacePoints(grid.gridColumns, grid.gridRows);
        // The same depth share as the sides use: 20 / 41 is about 0.49 of the map's height, and
        // the band takes 0.15 of that, about 0.07.
        double e = 20.0 / (grid.gridColumns + grid.gridRows + 1);
        auto band = [&](ForestThemePoint from, ForestThemePoint to) {
            // Map fractions grow downwards, so adding to y gives the band's lower edge.
            return std::vector<Point>{metrics.mapPoint(from), metrics.mapPoint(to),
                                      metrics.mapPoint({to.x, to.y + 0.15 * e}), metrics.mapPoint({from.x, from.y + 0.15 * e})};
        };
        auto left = band(corners[3], corners[2]), right = band(corners[2], corners[1]);

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 500);
        scene::Renderer renderer;
        renderer.render(*forest, surface);
        // Pending drawing has to be finished before the pixels are read directly from memory.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        long drawn = 0, stray = 0;
        for (int row = 0; row < 500; ++row) {
            for (int column = 0; column < 800; ++column) {
                // In this format alpha is the top byte of each 32-bit pixel, and a new surface
                // starts out transparent, so zero means nothing was drawn there.
                if ((reinterpret_cast<const std::uint32_t*>(data + row * stride)[column] >> 24) == 0) continue;
                ++drawn;
                // Takes the pixel's centre and flips it, since rows count down and scene points
                // up: row 0 lies at y = 499.5.
                Point p{column + 0.5, 500 - (row + 0.5)};
                // The slack of 1.5 points allows for softened edges. A pixel is stray only if it
                // misses both bands.
                if (!nearPolygon(p, left, 1.5) && !nearPolygon(p, right, 1.5)) ++stray;
            }
        }
        cairo_surface_destroy(surface);
        // Without this an empty picture would pass, as it has no stray pixels either.
        EXPECT_GT(drawn, 500) << x << ", " << y;
        EXPECT_EQ(stray, 0) << x << ", " << y;
    }
    ForestRenderingCacheCoordinator::purgeAll();
}

TEST(IslandDepth, ADepthFromAThemeFileIsDrawnWithinRange) {
    platform::ManualRunLoop loop;
    // Renders a complete scene with the given depth and returns it, checking on the way that no
    // node got a value that is not finite.
    auto draw = [&](double depth) {
        ForestTheme theme = ForestTheme::builtIn();
        theme.environment->islandEdgeStyle->depthFraction = depth;
        auto forest = ForestWallpaperScene::make({480, 300}, loop);
        WallpaperRenderState state = stateWith({});
        state.theme = theme;
        forest->update(state);
        EXPECT_TRUE(allFinite(*forest)) << depth;
        return forest;
    };
    std::string flat = describe(*draw(0));
    // Negative and non-finite depths give the same scene as depth 0. Infinity belongs here and not
    // with the large numbers: it means no depth, while the finite 1e300 below is cut to the
    // greatest one.
    for (double depth : std::vector<double>{-1.0, NAN, INFINITY, -INFINITY}) EXPECT_EQ(firstDifference(describe(*draw(depth)), flat), "") << depth;
    auto none = draw(0);
    EXPECT_TRUE(named(*none, "terrain-edge-material").empty());
    EXPECT_TRUE(named(*draw(1.65), "terrain-edge-material").size() == 2);

    auto deepest = draw(40);
    // Both values come out alike, so the limit lies at or below 40.
    EXPECT_EQ(firstDifference(describe(*draw(1e300)), describe(*deepest)), "");
    // The deepest island still draws a whole frame.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 480, 300);
    scene::Renderer renderer;
    // The scene is a temporary, but it lives until the end of this statement and so through the
    // whole rendering.
    renderer.render(*draw(1e300), surface);
    cairo_surface_flush(surface);
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                     y * cairo_image_surface_get_stride(surface))[x];
    };
    // One pixel near the corner, outside the island, and one in the middle: both must be opaque,
    // so neither background nor island was lost.
    EXPECT_EQ(pixel(5, 5) >> 24, 255u);
    EXPECT_EQ(pixel(240, 150) >> 24, 255u);
    cairo_surface_destroy(surface);
}

TEST(AssetSprites, EveryArtSpriteFollowsOneRule) {
    ForestRenderingCacheCoordinator::purgeAll();
    ResourceFolder resources;
    // The images differ in shape, path and foot because these, along with the node name, decide
    // size, anchor and filtering.
    resources.writeImage("assets/test/rule-tile.png", 200, 300, {0.4, 0.6, 0.3, 1});
    resources.writeImage("assets/test/rule-tree.png", 40, 50, {0.2, 0.5, 0.2, 1}, 10);
    resources.writeImage("assets/focus-forest-cozy-v2/test/rule-ghost.png", 10, 10, {0, 0, 0, 0});
    resources.writeImage("assets/test/rule-reed.png", 1000, 1, {0.5, 0.6, 0.3, 1});
    // The shrub is square and its Halloween twin twice as high as wide, so the sprite's size
    // reveals which file was used.
    resources.writeImage("assets/focus-forest-cozy-v2/environment/shrubs/shrub-01.png", 30, 30, {0.2, 0.5, 0.2, 1});
    resources.writeImage("assets/focus-forest-cozy-v2/environment/halloween/props/halloween-shrub-01.png", 30, 60,
                         {0.5, 0.3, 0.1, 1});
    platform::ManualRunLoop loop;
    auto forest = RecordingScene::make(loop);

    auto tile = forest->makeAssetSprite("assets/test/rule-tile.png", "map-layer", 50);
    ASSERT_TRUE(tile);
    // A map tile gets one extra point of width, 50 + 1 = 51, and its height follows the top face
    // alone, half of that, however tall the image is.
    EXPECT_EQ(tile->size(), (scene::Size{51, 25.5}));  // the top face: 200 × 100
    EXPECT_EQ(tile->anchorPoint(), (Point{0.5, 1}));
    EXPECT_EQ(tile->name(), "map-layer");
    EXPECT_EQ(*tile->userValue("assetPath")->string(), "assets/test/rule-tile.png");

    // Pixel art stays crisp and stands on its foot.
    auto tree = forest->makeAssetSprite("assets/test/rule-tree.png", "world-tree", 20);
    // The height follows from the image's proportions: 20 × 50 / 40 = 25.
    EXPECT_EQ(tree->size(), (scene::Size{20, 25}));
    // The foot lies 10 of the image's 50 rows up, and 10 / 50 = 0.2.
    EXPECT_EQ(tree->anchorPoint(), (Point{0.5, 0.2}));
    EXPECT_EQ(tree->texture()->filteringMode(), FilteringMode::nearest);
    // Cozy art is smooth; art without a foot stands a sixth of the way up.
    auto ghost = forest->makeAssetSprite("assets/focus-forest-cozy-v2/test/rule-ghost.png", "pond-decoration", 10);
    // A fully transparent image has no lowest drawn row to stand on, so the fallback applies.
    EXPECT_EQ(ghost->anchorPoint(), (Point{0.5, 1.0 / 6}));
    EXPECT_EQ(ghost->texture()->filteringMode(), FilteringMode::linear);
    // Anything else keeps its centre, and never gets flatter than a hundredth of its width.
    auto reed = forest->makeAssetSprite("assets/test/rule-reed.png", "forest-decoration", 100);
    EXPECT_EQ(reed->anchorPoint(), (Point{0.5, 0.5}));
    // True proportions would give 100 / 1000 = 0.1 points; the floor of a hundredth of the width
    // raises it to 1.
    EXPECT_EQ(reed->size(), (scene::Size{100, 1}));
    // A file that cannot be found gives no sprite, so callers have to check the result.
    EXPECT_FALSE(forest->makeAssetSprite("assets/test/rule-missing.png", "world-tree", 20));

    const std::string shrub = "assets/focus-forest-cozy-v2/environment/shrubs/shrub-01.png";
    EXPECT_EQ(*forest->makeAssetSprite(shrub, "forest-decoration", 30)->userValue("assetPath")->string(), shrub);
    // Affects sprites made from here on, so the unchanged path has to be checked before it.
    forest->useHalloweenProps(true);
    auto twin = forest->makeAssetSprite(shrub, "forest-decoration", 30);
    EXPECT_EQ(*twin->userValue("assetPath")->string(),
              "assets/focus-forest-cozy-v2/environment/halloween/props/halloween-shrub-01.png");
    // The requested width is kept, and the height comes from the twin's own image: 30 × 60 / 30 =
    // 60.
    EXPECT_EQ(twin->size(), (scene::Size{30, 60}));
    ForestRenderingCacheCoordinator::purgeAll();
}

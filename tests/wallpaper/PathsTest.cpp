// What lies on the island's surface: the modular path with its bands, details and dressing, the
// painted features of layouts without a blueprint, the pond's props and the detail sprites.

#include "ForestTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/CropNode.h"
#include "world/terrain/ForestTerrainBlueprint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace paths_test {

using namespace orvane;
using namespace orvane::testing;
using platform::scene::Color;
using platform::scene::CropNode;
using platform::scene::Node;
using platform::scene::Point;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

// Each test gets a fresh forest on a hand-driven run loop. Calls such as addModularPath append
// straight to the forest's children, so the tests compare child counts before and after a call.
struct Paths : ::testing::Test {
    platform::ManualRunLoop loop;
    ForestWallpaperScenePtr forest = ForestWallpaperScene::make({1920, 1080}, loop);

    // Sets the size before the update, so that the landscape is laid out for it. The reference
    // points into the forest's landscape and copies nothing, so a test that renders at another
    // size takes it afresh.
    const ForestWallpaperRendererMetrics& render(scene::Size size = {1920, 1080}) {
        forest->setSize(size);
        forest->update(stateWith({}));
        return forest->landscape()->metrics;
    }
};

// The two tables run in step, one entry for each of the seven dressing sprites: the fraction of
// the path's length at which it lies, and its width as a fraction of the path's width.
const double dressingAlong[] = {0.14, 0.27, 0.39, 0.53, 0.65, 0.77, 0.89};
const double dressingWidth[] = {0.18, 0.13, 0.15, 0.17, 0.12, 0.14, 0.11};

} // namespace

// A flat line of 100 points makes the expected numbers easy to read. Sprite 0 lies at x = 14, y =
// -4.1 (50 * 0.082) and is 9 points wide; sprite 1 lies at x = 27, y = 4.1, on the other side.
TEST_F(Paths, TheDressingOfATwoPointLineLiesAlongItsOneSegment) {
    auto clip = Node::make();
    forest->addPathDressing(*clip, {{0, 0}, {100, 0}}, 50, 0.8);
    auto sprites = spritesNamed(*clip, "modular-path-dressing");
    ASSERT_EQ(sprites.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        double side = i % 2 == 0 ? -1 : 1;
        EXPECT_NEAR(sprites[i]->position().x, 100 * dressingAlong[i], 1e-9) << i;
        EXPECT_NEAR(sprites[i]->position().y, side * 50 * 0.082, 1e-9) << i;
        EXPECT_NEAR(sprites[i]->size().width, 50 * dressingWidth[i], 1e-9) << i;
        // The step of 0.00001 gives each sprite a depth of its own, so their drawing order is
        // fixed. The tolerance must stay well below that step or a swapped pair would pass.
        EXPECT_NEAR(sprites[i]->zPosition(), 0.004 + 0.00001 * double(i), 1e-12) << i;
        EXPECT_LT(sprites[i]->anchorPoint().y, 0.5) << i;  // standing on its foot
    }
    // The opacity passed in is multiplied by the sprite's own factor: 0.8 * 0.68 = 0.544.
    EXPECT_NEAR(sprites[0]->alpha(), 0.8 * 0.68, 1e-12);
}

TEST_F(Paths, TheModularPathRunsPastBothEndsUnderItsClip) {
    // The large scene has cells of ordinary size. The small one makes half a cell less than 8
    // points, so that the lower bound on the overrun is exercised too.
    for (scene::Size size : {scene::Size{1920, 1080}, scene::Size{300, 200}}) {
        const auto& metrics = render(size);
        std::int64_t columns = metrics.gridGeometry.columns, rows = metrics.gridGeometry.rows;
        ForestTerrainBlueprint blueprint;
        blueprint.pathPoints = {{0.3, 0.5}, {0.7, 0.5}};
        blueprint.pathWidthScale = 1.2;
        ForestThemeTile tile;
        tile.zOffset = 0.5;
        // Counted after the render, so that only what addModularPath appends is measured.
        std::size_t before = forest->children().size();
        forest->addModularPath(blueprint, tile, metrics, columns, rows, 0.8, 10);
        ASSERT_EQ(forest->children().size(), before + 1);
        auto clip = std::dynamic_pointer_cast<CropNode>(forest->children().back());
        ASSERT_TRUE(clip && clip->maskNode());
        EXPECT_EQ(clip->name(), "modular-path-clip");
        // The base depth 10 and the tile's offset 0.5 leave 0.045 for the clip's own lift.
        EXPECT_DOUBLE_EQ(clip->zPosition(), 10.545);

        // Blueprint points are fractions of the grid. They go first onto the island's diamond and
        // then into scene points, so lengths and directions must be worked out after this step.
        auto project = [&](double x, double y) { return metrics.mapPoint(metrics.gridGeometry.diamondPoint(x, y)); };
        Point a = project(0.3, 0.5), b = project(0.7, 0.5);
        double cell = 2 * metrics.mapFrame.width / double(columns + rows);
        // The path overruns each end by half a cell, but by no less than 8 points.
        double reach = std::max(cell / 2, 8.0);
        if (size.width == 300) {
            EXPECT_EQ(reach, 8);
        }
        double length = std::hypot(b.x - a.x, b.y - a.y);
        Point unit{(b.x - a.x) / length, (b.y - a.y) / length};
        // Both ends move outwards along the path's direction. The dressing fractions are then
        // measured on this lengthened line, not between the two blueprint points.
        Point start{a.x - unit.x * reach, a.y - unit.y * reach}, end{b.x + unit.x * reach, b.y + unit.y * reach};

        auto sprites = spritesNamed(*clip, "modular-path-dressing");
        ASSERT_EQ(sprites.size(), 7u);
        double width = cell * 1.2;
        // The first and last sprites are enough to pin both ends of the lengthened line. Both
        // indexes are even, so both lie on the side -1.
        for (std::size_t i : {0u, 6u}) {
            double side = i % 2 == 0 ? -1 : 1;
            // The sideways offset follows the normal (-unit.y, unit.x). For a flat path with unit
            // (1, 0) it becomes (0, side * width * 0.082), which is the case of the test above.
            Point expected{start.x + (end.x - start.x) * dressingAlong[i] - unit.y * side * width * 0.082,
                           start.y + (end.y - start.y) * dressingAlong[i] + unit.x * side * width * 0.082};
            EXPECT_NEAR(sprites[i]->position().x, expected.x, 1e-6) << i;
            EXPECT_NEAR(sprites[i]->position().y, expected.y, 1e-6) << i;
        }
        auto names = namesOf(*clip);
        // The order of the three bands matters here, because the core is fetched below as the
        // child at index 1.
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
                  (std::vector<std::string>{"modular-path-shoulder", "modular-path-core", "modular-path-wear"}));
        auto core = std::dynamic_pointer_cast<ShapeNode>(clip->children()[1]);
        // The band's own alpha is scaled by the path's opacity: 0.39 * 0.8 = 0.312.
        EXPECT_EQ(core->fillColor(), ForestWallpaperScene::color("#746344").withAlpha(0.39 * 0.8));
        EXPECT_EQ(core->zPosition(), 0.001);
        // Three bands, 23 details and the seven dressing sprites make 33 children.
        EXPECT_EQ(clip->children().size(), 3u + 23u + 7u);

        // A line of one point draws nothing at all.
        blueprint.pathPoints = {{0.5, 0.5}};
        // The count stays at the one clip added earlier in this pass, so not even an empty clip is
        // left behind.
        forest->addModularPath(blueprint, tile, metrics, columns, rows, 0.8, 10);
        EXPECT_EQ(forest->children().size(), before + 1);
    }
}

// Five features go in and four nodes come out, because the path without points is dropped. The
// remaining nodes keep the order of the list, which the indexes below rely on.
TEST_F(Paths, PaintedFeaturesDrawWaterClearingsAndPathsNeverThinnerThanTwoPoints) {
    const auto& metrics = render();
    std::size_t before = forest->children().size();
    auto feature = [](ForestSurfaceFeatureKind kind, double width, std::vector<ForestThemePoint> points) {
        ForestSurfaceFeature f;
        f.kind = kind;
        f.width = width;
        f.points = std::move(points);
        f.colorHex = "#8A7A55";
        f.opacity = 0.6;
        return f;
    };
    // The last point lies beyond the surface on purpose: its x of 1.3 is expected to be held to
    // 0.96.
    std::vector<ForestThemePoint> line = {{0.2, 0.2}, {0.5, 0.6}, {1.3, 0.5}};
    forest->addSurfaceFeatures({feature(ForestSurfaceFeatureKind::path, 0.0001, line),
                                feature(ForestSurfaceFeatureKind::path, 0.01, line),
                                feature(ForestSurfaceFeatureKind::path, 0.05, {}),
                                feature(ForestSurfaceFeatureKind::water, 0, line),
                                feature(ForestSurfaceFeatureKind::clearing, 0, line)},
                               metrics);
    std::vector<scene::NodePtr> added(forest->children().begin() + long(before), forest->children().end());
    ASSERT_EQ(added.size(), 4u);
    auto thin = std::dynamic_pointer_cast<ShapeNode>(added[0]);
    auto wide = std::dynamic_pointer_cast<ShapeNode>(added[1]);
    EXPECT_EQ(thin->name(), "forest-path");
    // A feature's width is a fraction of the island's width. At 0.0001 the island would have to be
    // 20,000 points wide to reach two points, so the lower bound decides.
    EXPECT_EQ(thin->lineWidth(), 2);
    EXPECT_DOUBLE_EQ(wide->lineWidth(), 0.01 * metrics.mapFrame.width);
    EXPECT_EQ(wide->zPosition(), 16);
    EXPECT_EQ(wide->strokeColor(), ForestWallpaperScene::color("#8A7A55").withAlpha(0.6));
    // An open line through the clamped points.
    EXPECT_EQ(wide->path(), platform::scene::Path::polygon({metrics.surfacePoint(line[0]), metrics.surfacePoint(line[1]),
                                                            metrics.surfacePoint({0.96, 0.5})},
                                                           false));
    EXPECT_EQ(added[2]->name(), "forest-water");
    // Water lies at 15.5, under the paths at 16, so a path that crosses it stays visible.
    EXPECT_EQ(added[2]->zPosition(), 15.5);
    EXPECT_EQ(added[3]->name(), "forest-clearing");
    EXPECT_EQ(std::dynamic_pointer_cast<ShapeNode>(added[3])->path(), metrics.surfacePath(line));
}

TEST_F(Paths, PondPropsCastTheirShadowsAndOrderByPriority) {
    render();
    const auto& metrics = forest->landscape()->metrics;
    const ForestTerrainBlueprint* blueprint = ForestTerrainBlueprint::blueprint("forest-edge");
    ASSERT_TRUE(blueprint);
    auto decorations = blueprint->pondDecorations(metrics.gridGeometry.columns, metrics.gridGeometry.rows);
    ASSERT_EQ(decorations.size(), 7u);
    int lilies = 0, shadowed = 0;
    for (const ForestPondDecoration& d : decorations) {
        // Depth grows with x + y, and the priority only separates props that share a sum. With x =
        // 0.4, y = 0.5 and priority 3 the depth is 30.900003.
        double z = 30 + d.x + d.y + double(d.depthPriority) * 1e-6;
        // Many nodes share a name, so a prop is told apart by its depth. The tolerance of 1e-9 is
        // far finer than one priority step of 1e-6; a null result means that no such node lies
        // there.
        auto at = [&](const std::string& name, double depth) {
            for (const auto& node : named(*forest, name))
                if (std::abs(node->zPosition() - depth) < 1e-9) return node;
            return scene::NodePtr{};
        };
        auto prop = std::dynamic_pointer_cast<SpriteNode>(at(d.anchorsToFootprint ? "pond-decoration" : "pond-water-decoration", z));
        ASSERT_TRUE(prop) << d.id;
        EXPECT_EQ(prop->position(), metrics.surfacePoint({d.x, d.y})) << d.id;
        EXPECT_NEAR(prop->size().width, metrics.referenceForestWidth * d.widthScale, 1e-9) << d.id;
        // Props standing on their footprint must not be anchored at their centre, while those
        // floating on the water must be.
        EXPECT_EQ(prop->anchorPoint() == (Point{0.5, 0.5}), !d.anchorsToFootprint) << d.id;
        bool lily = d.assetPath.find("lily-pad") != std::string::npos;
        lilies += lily;
        shadowed += d.castsShadow;
        // Comparing both truth values also proves that props which are no lily pads have no such
        // shadow. It lies 0.001 under its prop, and the object shadow 0.002 under it, so neither
        // covers the prop.
        EXPECT_EQ(bool(at("pond-decoration-shadow", z - 0.001)), lily) << d.id;
        EXPECT_EQ(bool(at("object-shadow", z - 0.002)), d.castsShadow) << d.id;
    }
    // Without these two counts the comparisons above would also pass if the blueprint held no lily
    // pad or no prop that casts a shadow.
    EXPECT_GT(lilies, 0);
    EXPECT_GT(shadowed, 0);
}

// The layer with no art stands between two good ones, so the test shows that it is skipped without
// ending the run or leaving a gap in the children.
TEST_F(Paths, DetailSpritesStandInSurfaceOrMapSpace) {
    const auto& metrics = render();
    ForestThemeSpriteLayer onSurface, onMap, missing;
    onSurface.assetPath = onMap.assetPath = "assets/focus-forest-cozy-v2/environment/grass/grass-01.png";
    onSurface.coordinateSpace = ForestThemeCoordinateSpace::surface;
    onSurface.x = 1.2;
    onSurface.y = 0.5;
    onSurface.width = onMap.width = 0.02;
    onSurface.opacity = 0.7;
    onSurface.zPosition = 15.2;
    // The coordinate space is left at its default, which the expected position below shows to be
    // that of the map.
    onMap.x = 0.25;
    onMap.y = 0.75;
    missing.assetPath = "assets/test/no-such-detail.png";
    std::size_t before = forest->children().size();
    forest->addSurfaceDetails({onSurface, missing, onMap}, metrics);
    ASSERT_EQ(forest->children().size(), before + 2);
    auto a = std::dynamic_pointer_cast<SpriteNode>(forest->children()[before]);
    auto b = std::dynamic_pointer_cast<SpriteNode>(forest->children()[before + 1]);
    EXPECT_EQ(a->name(), "surface-detail");
    // The x of 1.2 is held to 0.96 in surface space, as for the points of a painted path.
    EXPECT_EQ(a->position(), metrics.surfacePoint({0.96, 0.5}));
    EXPECT_EQ(b->position(), metrics.mapPoint({0.25, 0.75}));
    EXPECT_DOUBLE_EQ(a->size().width, 0.02 * metrics.mapFrame.width);
    EXPECT_EQ(a->alpha(), 0.7);
    EXPECT_EQ(a->zPosition(), 15.2);
}

} // namespace paths_test

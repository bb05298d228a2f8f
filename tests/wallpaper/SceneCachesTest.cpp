/*
 * Checks how colours are read from hex text, how footprint anchors and asset textures are cached,
 * and how the island's metrics follow from the scene's size. Loading a texture fills two shared
 * stores, the asset cache with one entry per path and filtering mode and the anchor store with one
 * per path. These outlive a test, so the texture tests share a fixture that purges them. The other
 * tests work on values and objects of their own and need no such care.
 */
#include "WallpaperTestSupport.h"

#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/scene/ForestSceneCaches.h"
#include "wallpaper/scene/ForestSpriteFootprintAnchorStore.h"
#include "wallpaper/scene/ForestWallpaperRendererMetrics.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cmath>

namespace scene_caches_test {

using namespace orvane;
using namespace orvane::testing;
using platform::scene::Color;
using platform::scene::FilteringMode;
using platform::scene::Point;

namespace {

// Compares channel by channel, so a failure shows which one is off. The small tolerance allows for
// rounding in the division by 255.
void expectColor(const Color& actual, double r, double g, double b, double a) {
    EXPECT_NEAR(actual.red, r, 1e-12);
    EXPECT_NEAR(actual.green, g, 1e-12);
    EXPECT_NEAR(actual.blue, b, 1e-12);
    EXPECT_NEAR(actual.alpha, a, 1e-12);
}

// The tests expect exact counts in shared caches, so they must start empty, and they are emptied
// again so that nothing is passed on to later tests. TearDown runs before the members are
// destroyed, so the resource folder still exists during the last purge.
struct AssetTextures : ::testing::Test {
    ResourceFolder resources;
    void SetUp() override { ForestRenderingCacheCoordinator::purgeAll(); }
    void TearDown() override { ForestRenderingCacheCoordinator::purgeAll(); }
};

} // namespace

TEST(SceneColors, HexTextsReadAsTheirComponents) {
    expectColor(ForestWallpaperScene::color("#EF7772"), 0xEF / 255.0, 0x77 / 255.0, 0x72 / 255.0, 1);
    expectColor(ForestWallpaperScene::color("EF7772"), 0xEF / 255.0, 0x77 / 255.0, 0x72 / 255.0, 1);
    // With eight digits the first two are the alpha: 0x80 is 128, so white comes out about half
    // opaque. Six digits mean full opacity, and a # at either end is ignored.
    expectColor(ForestWallpaperScene::color("80FFFFFF"), 1, 1, 1, 128 / 255.0);
    expectColor(ForestWallpaperScene::color("#80FFFFFF#"), 1, 1, 1, 128 / 255.0);
    // Reading stops at the first character that is not a digit; nothing readable is black.
    expectColor(ForestWallpaperScene::color("#12zz"), 0, 0, 0x12 / 255.0, 1);
    // Text without digits counts as zero but keeps an alpha of 1, so the result is opaque black
    // and not a clear colour.
    expectColor(ForestWallpaperScene::color(""), 0, 0, 0, 1);
    expectColor(ForestWallpaperScene::color("#nothing"), 0, 0, 0, 1);
}

TEST(FootprintAnchorStore, TheFirstPathBeyondTheLimitDropsAllBefore) {
    ForestSpriteFootprintAnchorStore store;
    // The store takes the held guard as an argument, so a caller has to lock before it can write.
    auto put = [&](const std::string& path, double y) {
        std::lock_guard<std::mutex> held(store.lock());
        store.store({0.5, y}, path, held);
    };
    // Fills the store exactly to its limit of 256 paths, tree-0 to tree-255, so nothing has been
    // dropped yet.
    for (int i = 0; i < 256; ++i) put("tree-" + std::to_string(i), 0.1);
    // A path already held is replaced in place, even at the limit.
    put("tree-0", 0.2);
    EXPECT_EQ(store.count(), 256u);
    EXPECT_EQ(store.anchor("tree-0")->y, 0.2);

    put("tree-256", 0.3);
    // The 257th path empties the whole store before it is added, so it is left alone there. Older
    // anchors are not dropped one at a time.
    EXPECT_EQ(store.count(), 1u);
    EXPECT_FALSE(store.anchor("tree-0"));
    EXPECT_EQ(store.anchor("tree-256")->y, 0.3);
}

TEST_F(AssetTextures, EachFilteringModeIsAnEntryOfItsOwnWithOneAnchor) {
    // 40 rows of art over 10 clear rows: the foot stands a fifth of the way up.
    resources.writeImage("assets/test/oak.png", 30, 50, {0.2, 0.6, 0.3, 1}, 10);
    auto linear = ForestWallpaperTextures::assetTexture("assets/test/oak.png", FilteringMode::linear, true);
    auto nearest = ForestWallpaperTextures::assetTexture("assets/test/oak.png", FilteringMode::nearest, true);
    ASSERT_TRUE(linear && nearest);
    EXPECT_NE(linear, nearest);
    EXPECT_EQ(linear->filteringMode(), FilteringMode::linear);
    EXPECT_EQ(nearest->filteringMode(), FilteringMode::nearest);
    EXPECT_EQ(ForestSceneCaches::assets().count(), 2u);
    // The cost is counted as four bytes a pixel: 30 * 50 * 4 = 6,000 for each of the two entries,
    // 12,000 together.
    EXPECT_EQ(ForestSceneCaches::assets().totalCost(), 2u * 30 * 50 * 4);
    // The anchor is stored under the bare path, so both filtering modes share it. Ten clear rows
    // of 50 give the height 0.2.
    EXPECT_EQ(ForestSpriteFootprintAnchorStore::shared().anchor("assets/test/oak.png"), (Point{0.5, 0.2}));
    // Asked again, the cached texture serves.
    EXPECT_EQ(ForestWallpaperTextures::assetTexture("assets/test/oak.png", FilteringMode::linear, true), linear);
}

TEST_F(AssetTextures, ATextureStillShownComesBackAfterAPurgeWithoutDecoding) {
    auto file = resources.writeImage("assets/test/birch.png", 20, 20, {0.9, 0.9, 0.8, 1});
    // The sprite is what keeps the texture alive once the purge has dropped the cache's own hold
    // on it.
    auto shown = scene::SpriteNode::make(ForestWallpaperTextures::assetTexture("assets/test/birch.png", FilteringMode::linear),
                                         {20, 20});
    ForestRenderingCacheCoordinator::purgeAll();
    EXPECT_EQ(ForestSceneCaches::assets().count(), 0u);
    // The file is gone: only the weak table can answer.
    std::filesystem::remove(file);
    auto again = ForestWallpaperTextures::assetTexture("assets/test/birch.png", FilteringMode::linear);
    EXPECT_EQ(again, shown->texture());
    // The texture found through the weak table is also put back into the cache, under the path and
    // the filtering mode.
    EXPECT_TRUE(ForestSceneCaches::assets().contains("assets/test/birch.png#linear"));

    // Once nothing shows it, a purge lets it go for good.
    shown.reset();
    // Both holders have to let go, and the purge must come after them, as the cache holds the
    // texture again since the last lookup. Only then does the lookup need the file, which is gone,
    // and return nothing.
    again.reset();
    ForestRenderingCacheCoordinator::purgeAll();
    EXPECT_FALSE(ForestWallpaperTextures::assetTexture("assets/test/birch.png", FilteringMode::linear));
}

TEST_F(AssetTextures, ArtWithoutAnOpaquePixelHasNoAnchor) {
    resources.writeImage("assets/test/empty.png", 8, 8, {0, 0, 0, 0});
    EXPECT_FALSE(ForestWallpaperTextures::footprintAnchor(std::string("assets/test/empty.png")));
    // The failed measurement leaves no entry behind, so a reader of the store does not mistake it
    // for a real anchor.
    EXPECT_FALSE(ForestSpriteFootprintAnchorStore::shared().anchor("assets/test/empty.png"));
    EXPECT_FALSE(ForestWallpaperTextures::assetTexture("assets/test/missing.png", FilteringMode::linear));
}

TEST(RendererMetrics, IslandWidthSetsTheScalesOfTheArt) {
    // The standard island takes 0.82 of the width: 1,960 points of a 2,390.24-point scene.
    WallpaperRenderState state = stateWith({});
    // Dividing by 0.82 cancels the island's share of the width, so the island comes out 1,960
    // points wide and the scales are round numbers. The reference width of 1,176 is 0.6 of it.
    auto metrics = ForestWallpaperRendererMetrics::make({1960 / 0.82, 1400}, state, {});
    EXPECT_NEAR(metrics.mapFrame.width, 1960, 1e-9);
    EXPECT_NEAR(metrics.spriteScale, 2.0, 1e-12);
    EXPECT_NEAR(metrics.detailScale, 3.3, 1e-12);
    EXPECT_EQ(metrics.gridGeometry.columns, 20);
    EXPECT_NEAR(metrics.referenceForestWidth, 1176, 1e-9);
    EXPECT_EQ(metrics.treeSurfaceInset, 0.04);
}

TEST(RendererMetrics, OverridesAndSlotsAreTakenAsGiven) {
    WallpaperRenderState state = stateWith({});
    ForestSpawnPoint a{.id = "a", .x = 0.2, .y = 0.3};
    ForestSpawnPoint b{.id = "b", .x = 0.6, .y = 0.7};
    ForestSpawnPoint twin{.id = "a", .x = 0.9, .y = 0.9};
    // The inset is held between 0 and 0.5: -1 becomes 0 and 0.9 becomes 0.5. NaN needs its own
    // case, because it fails every comparison and could slip through a plain clamp; it becomes 0.
    for (auto [inset, expected] : std::vector<std::pair<double, double>>{{0.1, 0.1}, {-1, 0}, {0.9, 0.5}, {NAN, 0}}) {
        state.treeEdgeInsetOverride = inset;
        auto metrics = ForestWallpaperRendererMetrics::make({1000, 700}, state, {a, b, twin});
        EXPECT_EQ(metrics.treeSurfaceInset, expected) << inset;
        // The list keeps all three slots, including the repeated id, while the lookup by id has
        // room for only two.
        EXPECT_EQ(metrics.fallbackTreeSpawnPoints.size(), 3u);
        EXPECT_EQ(metrics.spawnPointsByID.size(), 2u);
        EXPECT_EQ(metrics.spawnPointsByID.at("a").x, 0.2);  // the first of an id wins
    }
}

TEST(RendererMetrics, IslandPointsBecomeAClosedScenePath) {
    // Only the scene's size and the map's frame are set, as the conversion is expected to depend
    // on these alone.
    ForestWallpaperRendererMetrics metrics;
    metrics.sceneSize = {1000, 800};
    metrics.mapFrame = {100, 50, 800, 400};
    auto path = metrics.mapPath({{0, 0}, {1, 0}, {0.5, 1}});
    ASSERT_EQ(path.elements().size(), 4u);
    // From the top left, y down, into the scene's y up.
    EXPECT_EQ(path.elements()[0].points[0], (Point{100, 750}));
    // x is 100 + 1 * 800 = 900 and y is 800 - (50 + 0 * 400) = 750. For the third point y is 800 -
    // (50 + 1 * 400) = 350.
    EXPECT_EQ(path.elements()[1].points[0], (Point{900, 750}));
    EXPECT_EQ(path.elements()[2].points[0], (Point{500, 350}));
    EXPECT_EQ(path.elements()[3].verb, platform::scene::Path::Verb::close);
    // No points give a path with no elements at all, not one holding a lone closing element.
    EXPECT_TRUE(metrics.mapPath({}).isEmpty());
}

} // namespace scene_caches_test

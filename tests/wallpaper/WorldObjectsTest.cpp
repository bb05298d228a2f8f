// What stands on the island: tree sizes, the drawing order, the running session's tree and its
// slot, shadows, clicks, the layout's decorations and landmark, Halloween art and missing art, and
// what a new tree costs on screen.

#include "ForestTestSupport.h"

#include "model/species/TreeSpecies.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/scene/Renderer.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "world/render/TreeWidthScale.h"
#include "world/dressing/HalloweenDecorations.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

using namespace orvane;
using namespace orvane::testing;
using platform::Date;
using platform::scene::Point;
using platform::scene::SpriteNode;
using platform::scene::SpriteNodePtr;

namespace {

// A scene on a loop that moves only by hand, with a render state that each test changes and then
// hands to update().
struct WorldObjects : ::testing::Test {
    // Declared before the scene, which is built with it and must be destroyed before it.
    platform::ManualRunLoop loop{Date(900000000)};
    ForestWallpaperScenePtr forest = ForestWallpaperScene::make({1920, 1080}, loop);
    WallpaperRenderState state = stateWith({});

    WorldObjects() {
        // Gives the tests the fixed slots a to d. A test that needs the layout's own slots and
        // decorations resets this override.
        state.treeSlotsOverride = fourSlots();
    }
    // Reads through the landscape without a check, so it needs one to exist; the tests call it
    // after update().
    const ForestWallpaperRendererMetrics& metrics() const { return forest->landscape()->metrics; }
    // The position comes from the slot's ID: the coordinates passed are zero, and still the result
    // must match a tree standing on that slot.
    Point at(const std::string& slotID) const { return ForestWallpaperScene::worldPosition(slotID, 0, 0, metrics()); }
    // Null when no sprite has the name, which the tests use to check that something is absent.
    SpriteNodePtr sprite(const std::string& name) const { return first<SpriteNode>(*forest, name); }
    // The node must not be null and must carry an assetPath string, as both are dereferenced
    // unchecked.
    std::string assetPath(const SpriteNodePtr& node) const { return *node->userValue("assetPath")->string(); }
};

} // namespace

TEST(TreeSize, ScaleFollowsDurationSlotAndSpeciesWithinItsBounds) {
    struct Case {
        std::optional<double> seconds;
        double slot;
        const char* species;
        double scale;
    };
    // The scale is the duration's factor times the slot's times the species', held between 0.82
    // and 1.42. 1500 seconds give 0.90, so a slot of 0.5 comes to 0.45 and is raised to 0.82.
    // Without a duration the factor is 1, which leaves the 1.12 of ancient-oak, and a NaN slot
    // ends at the lower bound.
    for (Case c : {Case{1500, 1.0, "oak", 0.90}, Case{10800, 1.1, "ancient-oak", 1.42},
                   Case{1500, 1.0, "blossom", 0.90 * 1.03}, Case{1500, 0.5, "oak", 0.82},
                   Case{std::nullopt, 1.0, "ancient-oak", 1.12}, Case{1500, NAN, "oak", 0.82}})
        EXPECT_NEAR(ForestWallpaperScene::treeScale(c.seconds, c.slot, c.species), c.scale, 1e-12)
            << c.species << " " << c.slot;
    // 1.30 × 1.1 × 1.12 would be 1.60.
    EXPECT_NEAR(treeWidthScale(10800) * 1.1 * 1.12, 1.6016, 1e-9);

    ForestWallpaperRendererMetrics metrics;
    metrics.referenceForestWidth = 1000;
    TreeSpecies narrow, full;
    narrow.matureWidth = 0.5;
    full.matureWidth = 36;
    // At a reference width of 1000 a full tree is 0.048 × 1000 = 48 wide. A width of 18 given
    // against the 36 of full halves that to 24. The narrow species also gets 24, where its plain
    // share of 0.5 in 36 would be less than one.
    EXPECT_DOUBLE_EQ(ForestWallpaperScene::treeWidth(metrics, narrow, 1), 24);
    EXPECT_DOUBLE_EQ(ForestWallpaperScene::treeWidth(metrics, full, 1), 48);
    EXPECT_DOUBLE_EQ(ForestWallpaperScene::treeWidth(metrics, full, 1, 18), 24);
}

TEST_F(WorldObjects, TreesStandOnTheirSlotsSizedByTheirSession) {
    WorldObject oak = treeOn("a", 0.3, 0.3);
    WorldObject ancient = treeOn("d", 0.2, 0.8, "ancient-oak");
    ancient.plannedDurationSeconds = 10800;
    state.objects = {oak, ancient};
    forest->update(state);
    double reference = metrics().referenceForestWidth;

    auto small = worldTree(*forest, oak), large = worldTree(*forest, ancient);
    ASSERT_TRUE(small && large);
    EXPECT_NEAR(small->size().width, reference * 0.048 * 0.90, 1e-9);
    // 1.30 for 10800 seconds times 1.12 for the species is already 1.456, so the upper bound of
    // 1.42 decides.
    EXPECT_NEAR(large->size().width, reference * 0.048 * 1.42, 1e-9);
    EXPECT_EQ(small->position(), at("a"));
    // Depth is 30 plus the slot's x and y, here 30 + 0.3 + 0.3; a larger sum draws further to the
    // front.
    EXPECT_DOUBLE_EQ(small->zPosition(), 30.6);
    EXPECT_EQ(small->alpha(), 1);

    // Its shadow lies a little to the right and below, just under it, and fades with it.
    auto shadow = std::dynamic_pointer_cast<SpriteNode>(small->userValue("focusVisibilityShadow")->node());
    // The tree holds its own shadow in a user value, which singles it out among the nodes that
    // share the name object-shadow.
    ASSERT_TRUE(shadow);
    double w = small->size().width;
    EXPECT_EQ(shadow->name(), "object-shadow");
    EXPECT_NEAR(shadow->size().width, 0.76 * w, 1e-9);
    // The offsets are shares of the shadow's width, not the tree's: a tree 100 wide has a shadow
    // 76 wide, moved 7.6 to the right and 2.28 down.
    double s = shadow->size().width;
    EXPECT_NEAR(shadow->position().x, small->position().x + 0.1 * s, 1e-9);
    EXPECT_NEAR(shadow->position().y, small->position().y - 0.03 * s, 1e-9);
    // The gap is this small so that the shadow goes under its own tree and still over whatever
    // stands further back by more than 0.002.
    EXPECT_DOUBLE_EQ(shadow->zPosition(), small->zPosition() - 0.002);
    EXPECT_EQ(shadow->alpha(), 0.42);
}

TEST_F(WorldObjects, EqualSumsDrawInSlotOrderWhileDepthDecidesTheFront) {
    // Both objects' own coordinates add up to 0.8 and c is listed first, so b coming out first
    // shows that the slot settles the tie, not the order of the input.
    WorldObject onC = treeOn("c", 0.3, 0.5), onB = treeOn("b", 0.5, 0.3);
    state.objects = {onC, onB};
    forest->update(state);
    auto trees = spritesNamed(*forest, "world-tree");
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0], worldTree(*forest, onB));
    EXPECT_EQ(trees[1], worldTree(*forest, onC));
    // Slot c (0.7 + 0.4) stands in front of slot b (0.5 + 0.5).
    EXPECT_GT(trees[1]->zPosition(), trees[0]->zPosition());
}

TEST_F(WorldObjects, ThePreviewTakesItsSlotOrTheFirstFreeOne) {
    state.objects = {treeOn("a", 0.3, 0.3), treeOn("b", 0.5, 0.5)};
    // Asks for slot b, which is taken, as is a; c is the first one left.
    state.preview = previewIn(slot("b", 0.5, 0.5), 0.3);
    forest->update(state);
    ASSERT_TRUE(sprite("preview-tree"));
    EXPECT_EQ(sprite("preview-tree")->position(), at("c"));
    EXPECT_EQ(forest->previousPreviewPlacementID(), "c");
    // A planted tree carries this ID so that a click can report it; the preview has none to
    // report.
    EXPECT_FALSE(sprite("preview-tree")->userValue("worldObjectID"));

    // Every slot taken: neither tree nor marker.
    state.objects.push_back(treeOn("c", 0.7, 0.4));
    state.objects.push_back(treeOn("d", 0.2, 0.8));
    forest->update(state);
    EXPECT_FALSE(sprite("preview-tree"));
    EXPECT_FALSE(forest->childNamed("active-tree-marker"));
    // The remembered slot has to be cleared too, or it would still name c, where a planted tree
    // now stands.
    EXPECT_EQ(forest->previousPreviewPlacementID(), std::nullopt);
}

TEST_F(WorldObjects, ThePreviewGrowsThroughItsArtAndCastsAShadowOnlyWhenGrown) {
    const TreeSpecies& oak = TreeSpecies::resolve("oak", state.theme);
    struct Case {
        double progress;
        bool paused;
        TreeGrowthStage stage;
        bool shadow;
        double alpha;
    };
    // Progress of 0.99 still shows the sapling; the mature art and the shadow come at 1.0. Pausing
    // lowers the alpha from 0.86 to 0.44 and leaves the stage to the progress.
    for (Case c : {Case{0.2, false, TreeGrowthStage::sprout, false, 0.86},
                   Case{0.99, false, TreeGrowthStage::sapling, false, 0.86},
                   Case{1.0, false, TreeGrowthStage::mature, true, 0.86},
                   Case{0.6, true, TreeGrowthStage::sapling, false, 0.44}}) {
        // The same scene serves all rounds, so an update must also clear what the last one left:
        // the paused sapling follows the mature tree and must not keep its shadow.
        state.preview = previewIn(slot("b", 0.5, 0.5), c.progress, c.paused);
        forest->update(state);
        auto preview = sprite("preview-tree");
        ASSERT_TRUE(preview) << c.progress;
        EXPECT_EQ(assetPath(preview), oak.assetPathForStage(c.stage)) << c.progress;
        EXPECT_EQ(bool(preview->userValue("focusVisibilityShadow")), c.shadow) << c.progress;
        EXPECT_EQ(preview->alpha(), c.alpha) << c.progress;
    }
}

TEST_F(WorldObjects, AClickFindsAPlantedTreeButNeverThePreview) {
    WorldObject planted = treeOn("a", 0.3, 0.3);
    state.objects = {planted};
    state.preview = previewIn(slot("c", 0.7, 0.4), 0.7);
    std::vector<UUID> clicked;
    forest->setSelection(std::nullopt, [&](const UUID& id) { clicked.push_back(id); });
    forest->update(state);

    auto tree = worldTree(*forest, planted);
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree->userValue("worldObjectID")->string(), planted.id.string());
    forest->selectWorldObject(tree->frame().center());
    forest->selectWorldObject(sprite("preview-tree")->frame().center());
    // Both clicks have been made by now, so a list of exactly one ID means that the click on the
    // preview called nothing.
    EXPECT_EQ(clicked, std::vector<UUID>{planted.id});

    // The selected tree stands in its ring.
    forest->setSelection(planted.id, [](const UUID&) {});
    // There is no update() in between, so setSelection() has to bring the ring by itself.
    auto ring = first<platform::scene::ShapeNode>(*forest, "archive-selection-marker");
    ASSERT_TRUE(ring);
    // The tree is looked up again, so the check holds even if the selection made the nodes anew.
    EXPECT_EQ(ring->position(), worldTree(*forest, planted)->position());
    // This puts the ring between the tree at 30.6 and its shadow at 30.598.
    EXPECT_DOUBLE_EQ(ring->zPosition(), 30.6 - 0.001);
}

TEST_F(WorldObjects, DecorationsAppearAsTheForestFillsAndLieBelowOrStandAmongTrees) {
    // The decorations are compared with the layout's own environment, so the fixed slots are
    // dropped.
    state.treeSlotsOverride.reset();
    for (std::int64_t count : {0, 100}) {
        state.forestTreeCount = count;
        forest->update(state);
        const ForestLayoutEnvironment& environment = forest->landscape()->layoutEnvironment;
        auto shown = environment.visibleDecorationSlots(count);
        auto decorations = spritesNamed(*forest, "forest-decoration");
        ASSERT_EQ(decorations.size(), shown.size()) << count;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // Shrubs share the trees' base of 30 and so sort among them by x + y: one at (0.4,
            // 0.5) lies at 30.9. The other kinds start from 18 and stay below the trees, at 18.9
            // for the same spot. The priority counts in millionths, enough to order decorations
            // with equal sums.
            bool stands = shown[i].kind == ForestDecorationKind::shrub;
            double base = stands ? 30 : 18;
            EXPECT_NEAR(decorations[i]->zPosition(), base + shown[i].x + shown[i].y + shown[i].depthPriority * 1e-6, 1e-9);
            EXPECT_EQ(decorations[i]->anchorPoint(), (Point{0.5, 0.5}));
        }
        auto landmark = sprite("forest-landmark");
        ASSERT_TRUE(landmark);
        EXPECT_EQ(landmark->position(), metrics().surfacePoint({environment.landmark.x, environment.landmark.y}));
    }
    // The last update was for 100 trees. Without this check the loop would also pass if both
    // counts showed the same decorations.
    EXPECT_GT(spritesNamed(*forest, "forest-decoration").size(),
              forest->landscape()->layoutEnvironment.visibleDecorationSlots(0).size());
}

TEST_F(WorldObjects, HalloweenSwapsTreesDecorationsAndTheLandmarkForTheirVariants) {
    state.treeSlotsOverride.reset();
    WorldObject oak = treeOn("x", 0.4, 0.4);
    oak.placementId.reset();
    state.objects = {oak};
    state.forestTreeCount = 100;
    state.wallpaperSettings.halloweenDecorationsEnabled = true;
    forest->update(state);

    const std::string mature = TreeSpecies::resolve("oak", state.theme).assetPathForStage(TreeGrowthStage::mature);
    // If the oak had no variant, the comparison after this one would hold without any swap.
    ASSERT_NE(HalloweenDecorations::substitutedAssetPath(mature), mature);
    EXPECT_EQ(assetPath(worldTree(*forest, oak)), HalloweenDecorations::substitutedAssetPath(mature));
    const auto& environment = forest->landscape()->layoutEnvironment;
    EXPECT_EQ(assetPath(sprite("forest-landmark")), HalloweenDecorations::substitutedAssetPath(environment.landmark.assetPath));
    auto shown = environment.visibleDecorationSlots(100);
    auto decorations = spritesNamed(*forest, "forest-decoration");
    ASSERT_EQ(decorations.size(), shown.size());
    int swapped = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Art without a variant comes back with its path unchanged, so equal paths alone prove
        // little; the count of swapped ones must end above 0.
        std::string variant = HalloweenDecorations::substitutedAssetPath(shown[i].assetPath);
        EXPECT_EQ(assetPath(decorations[i]), variant);
        swapped += variant != shown[i].assetPath;
    }
    EXPECT_GT(swapped, 0);
    const std::string& shadowArt = ForestThemeEnvironment::defaultEnvironment().objectShadowAssetPath;
    // Goes over the shadows found by name, whatever casts them, since they share one piece of art.
    for (const auto& shadow : spritesNamed(*forest, "object-shadow"))
        EXPECT_EQ(assetPath(shadow), HalloweenDecorations::substitutedAssetPath(shadowArt));
}

TEST_F(WorldObjects, MissingArtSkipsOnlyItsOwnSprite) {
    // Only the shadow art exists: the trees go, their shadows and the selection ring stay.
    ForestRenderingCacheCoordinator::purgeAll();
    // The caches were purged just before, as art kept from an earlier test would stand in for the
    // files this folder lacks.
    ResourceFolder resources;
    resources.writeImage(ForestThemeEnvironment::defaultEnvironment().objectShadowAssetPath, 32, 12, {0, 0, 0, 0.5});
    WorldObject planted = treeOn("a", 0.3, 0.3);
    state.objects = {planted, treeOn("b", 0.5, 0.5)};
    forest->setSelection(planted.id, [](const UUID&) {});
    forest->update(state);
    EXPECT_TRUE(spritesNamed(*forest, "world-tree").empty());
    EXPECT_TRUE(forest->childNamed("archive-selection-marker"));
    // Other things may cast shadows as well, so those of the two trees are picked out by depth:
    // 0.002 under the depth of their slot, the same as when the tree itself is drawn.
    int shadowsAtTrees = 0;
    for (const auto& shadow : spritesNamed(*forest, "object-shadow"))
        for (const char* id : {"a", "b"})
            if (std::abs(shadow->zPosition() - (ForestWallpaperScene::worldDepth(id, 0, 0, metrics()) - 0.002)) < 1e-9)
                ++shadowsAtTrees;
    EXPECT_EQ(shadowsAtTrees, 2);
    // The scene gives up its content before the purge, and the purge keeps later tests from
    // meeting what was loaded from this folder.
    forest->releaseContent();
    ForestRenderingCacheCoordinator::purgeAll();
}

// A completed focus session re-makes every tree, shadow and decoration node; on screen only the
// new tree's neighbourhood may change, and the kept frame must equal one drawn from scratch.
TEST(NewTreeFrame, OnlyTheNewTreesNeighbourhoodIsDrawnAgain) {
    platform::ManualRunLoop loop{Date(900000000)};
    const int width = 960, height = 540;
    std::vector<ForestSpawnPoint> slots = standardSlots(loop, {width, height});
    auto forest = ForestWallpaperScene::make({width, height}, loop);
    WallpaperRenderState state = stateWith(plantedTrees(slots, 40));
    state.forestTreeCount = 40;
    forest->update(state);

    // The surface is flushed before its memory is read, so that drawing still pending in cairo is
    // included. Stride times height copies whole rows, padding too.
    auto pixels = [](cairo_surface_t* s) {
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
    };
    // A new surface and a new renderer each time, so nothing from an earlier frame can slip into
    // the picture used for comparison.
    auto fresh = [&] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        platform::scene::Renderer().render(*forest, s);
        auto result = pixels(s);
        cairo_surface_destroy(s);
        return result;
    };
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    platform::scene::Renderer renderer;
    // The first drawing fills the whole frame. The same renderer and surface are kept for the
    // later ones, which redraw only what differs from it.
    renderer.render(*forest, frame);

    // The new tree goes on a free slot between the planted ones; then it goes again.
    auto free = std::find_if(slots.begin(), slots.end(), [&](const ForestSpawnPoint& slot) {
        return std::none_of(state.objects.begin(), state.objects.end(),
                            [&](const WorldObject& object) { return object.placementId == slot.id; });
    });
    // The iterator is dereferenced below, so a layout whose slots are all planted has to stop the
    // test here.
    ASSERT_NE(free, slots.end());
    WallpaperRenderState grown = state;
    grown.objects.push_back(treeOn(free->id, free->x, free->y, "birch"));
    grown.forestTreeCount = 41;
    // The first round adds the tree and the second goes back to the 40, so that clearing a tree
    // away is checked like drawing one.
    for (const WallpaperRenderState* next : {&grown, &state}) {
        int renders = forest->fullRenderCount();
        forest->update(*next);
        // Shows that the scene really was made again; otherwise a small damaged area could just
        // mean that nothing had happened.
        ASSERT_EQ(forest->fullRenderCount(), renders + 1);
        renderer.render(*forest, frame, true);
        const auto& stats = renderer.lastStats();
        EXPECT_FALSE(stats.fullRedraw);
        // 3% of 960 × 540 is 15552 pixels.
        EXPECT_LT(double(stats.damagedPixels), 0.03 * width * height);
        // A small damaged area is not enough on its own: a spot wrongly left out of it would keep
        // old pixels and differ here.
        EXPECT_TRUE(pixels(frame) == fresh());
    }
    cairo_surface_destroy(frame);
}

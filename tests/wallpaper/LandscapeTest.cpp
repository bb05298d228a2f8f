// The landscape build: its layers in order, the styles it falls back to, Halloween and throttled
// looks, the placement map and its cache, and the layers around the island.

#include "LandscapeTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"
#include "wallpaper/scene/ForestSceneColors.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"
#include "world/dressing/ForestEnvironmentCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace landscape_test {

using namespace orvane;
using namespace orvane::testing;
using platform::scene::Color;
using platform::scene::CropNode;
using platform::scene::Point;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

// GoogleTest makes a new fixture for each test, so a scene's cached map and its render count start
// fresh. The loop is declared before the scene because the scene is made with it, and members are
// built in order and destroyed in reverse. Tests change `state` and pass it to build().
struct Landscape : ::testing::Test {
    platform::ManualRunLoop loop;
    std::shared_ptr<RecordingScene> forest = RecordingScene::make(loop);
    WallpaperRenderState state = stateWith({});

    // Clears the recorded calls first, so `calls` holds what this one update drew. When the update
    // keeps the old landscape, nothing is drawn again and the list stays empty. The result refers
    // into the scene, so read it before the next build, which may replace it.
    const ForestWallpaperScene::Landscape& build(const WallpaperRenderState& s) {
        forest->calls.clear();
        forest->update(s);
        return *forest->landscape();
    }
    // Looks among the scene's direct children only, and is null when the first child of that name
    // is missing or is no sprite.
    std::shared_ptr<SpriteNode> sprite(const char* name) { return first<SpriteNode>(*forest, name); }
};

// Allows 1e-12 for rounding in each channel. Alpha is not compared here; the tests check a layer's
// opacity on the node itself.
void expectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.red, expected.red, 1e-12);
    EXPECT_NEAR(actual.green, expected.green, 1e-12);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-12);
}

// Starts from the built-in theme and the default environment, so the two styles are all that can
// differ. Passing nullopt removes a style, which makes the scene choose its own fallback.
ForestTheme themeWithEnvironment(std::optional<ForestIslandEdgeStyle> edge, std::optional<ForestBackdropStyle> backdrop) {
    ForestTheme theme = ForestTheme::builtIn();
    ForestThemeEnvironment environment = ForestThemeEnvironment::defaultEnvironment();
    environment.islandEdgeStyle = std::move(edge);
    environment.backdropStyle = std::move(backdrop);
    theme.environment = environment;
    return theme;
}

} // namespace

TEST_F(Landscape, TheLayersComeInTheirOrderAndDepths) {
    const auto& landscape = build(state);
    auto names = namesOf(*forest);
    // 5 names here, 12 pollen and 17 more below make the 34 nodes that must open the child list,
    // in this order. Repeated names are separate nodes, such as the two sun rays.
    std::vector<std::string> sky = {"background", "warm-glow", "forest-canopy", "sun-ray", "sun-ray"};
    for (int i = 0; i < 12; ++i) sky.push_back("pollen");
    for (const char* n : {"vignette", "focus-dimmer", "forest-canopy-contact", "island-shadow", "island-contact-shadow",
                          "focus-rim", "terrain-depth", "terrain-depth", "terrain-depth-shade", "terrain-depth-shade",
                          "terrain-edge-material", "terrain-edge-material", "terrain-grass-lip", "terrain-grass-lip",
                          "terrain-grass-lip-texture", "terrain-grass-lip-texture", "terrain-underlay"})
        sky.push_back(n);
    // An assertion that stops the test, because the next line steps sky.size() places into `names`
    // and must not run past its end.
    ASSERT_GT(names.size(), sky.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + sky.size()), sky);
    // The standard 20 × 20 grid of tiles, then light, pond and the tint over it all.
    auto tiles = std::count(names.begin(), names.end(), "map-layer");
    // 20 columns × 20 rows = 400 nodes, which all share one name.
    EXPECT_EQ(tiles, 400);
    std::vector<std::string> last(names.end() - 3, names.end());
    EXPECT_EQ(last, (std::vector<std::string>{"terrain-macro-variation", "pond-surface", "atmosphere-tint"}));
    // The recording scene puts no world objects on the island, so here the landscape's own count
    // has to equal the number of the scene's children.
    EXPECT_EQ(landscape.nodeCount, forest->children().size());
    // These layers are only recorded and leave no nodes behind, which is why they are missing from
    // `names` above.
    EXPECT_EQ(forest->calls, (std::vector<std::string>{"modular-path", "surface-details", "pond-decorations"}));

    struct Depth {
        const char* name;
        double z;
    };
    // Depth is checked apart from child order because the two differ: the contact band is added
    // after the focus dimmer but lies at 1.1, under the dimmer's 2.
    for (Depth d : {Depth{"background", 0}, {"warm-glow", 0.2}, {"forest-canopy", 0.4}, {"sun-ray", 0.8},
                    {"pollen", 0.9}, {"vignette", 1}, {"forest-canopy-contact", 1.1}, {"focus-dimmer", 2},
                    {"island-shadow", 5}, {"island-contact-shadow", 5.1}, {"focus-rim", 6}, {"atmosphere-tint", 17}})
        EXPECT_EQ(forest->childNamed(d.name)->zPosition(), d.z) << d.name;
    // The built-in tile layer lies at 10: the sides just below it, the tiles above.
    EXPECT_EQ(forest->childNamed("terrain-underlay")->zPosition(), 9);
    EXPECT_EQ(forest->childNamed("terrain-depth")->zPosition(), 8);
    EXPECT_EQ(forest->childNamed("map-layer")->zPosition(), 10);
    EXPECT_EQ(forest->landscapeRenderCount(), 1);
}

TEST_F(Landscape, TheSkyCoversTheSceneAndTheCanopyStandsBehindTheIsland) {
    build(state);
    auto background = sprite("background");
    EXPECT_EQ(background->size(), (scene::Size{1440, 900}));
    // The anchor is the sprite's lower left corner. A sprite of the scene's size then fills it
    // from the origin with no further offset.
    EXPECT_EQ(background->anchorPoint(), (Point{0, 0}));
    EXPECT_EQ(background->colorBlendFactor(), 0);

    auto glow = sprite("warm-glow");
    // The scene's y runs upwards, so 0.82 is near the top: the glow's centre lies at (230.4, 738).
    EXPECT_EQ(glow->position(), (Point{0.16 * 1440, 0.82 * 900}));
    // 2.2 times each side gives 3168 × 1980, so the glow reaches far beyond the scene's edges.
    EXPECT_EQ(glow->size(), (scene::Size{2.2 * 1440, 2.2 * 900}));
    expectColor(glow->color(), ForestWallpaperScene::color("#E0B25D"));
    EXPECT_EQ(glow->alpha(), 0.16);

    // The 1920 × 1200 canopy art scaled to cover the scene, showing the lower half.
    auto canopy = sprite("forest-canopy");
    // 1440 / 1920 and 900 / 1200 are both 0.75, so at this scene size the art fits exactly in both
    // directions.
    EXPECT_EQ(canopy->size(), (scene::Size{1440, 900}));
    // The anchor is the middle of the bottom edge, and with the position (720, 0) below it keeps
    // the canopy's foot on the scene's lower edge.
    EXPECT_EQ(canopy->anchorPoint(), (Point{0.5, 0}));
    EXPECT_EQ(canopy->position(), (Point{720, 0}));
    EXPECT_EQ(canopy->alpha(), 0.32);
    EXPECT_EQ(*canopy->userValue("assetPath")->string(), "assets/focus-forest-cozy-v2/background/forest-canopy-v1.png");

    // The band is a crop node: a tinted copy of the canopy as its child, shown only where the mask
    // allows it. The material is raised by 0.018 × 900 = 16.2 points.
    auto contact = first<CropNode>(*forest, "forest-canopy-contact");
    auto material = std::dynamic_pointer_cast<SpriteNode>(contact->children().at(0));
    EXPECT_EQ(material->name(), "forest-canopy-contact-material");
    EXPECT_NEAR(material->position().y, 0.018 * 900, 1e-9);
    EXPECT_EQ(material->alpha(), 0.11);
    expectColor(material->color(), ForestWallpaperScene::color("#465246"));
    EXPECT_EQ(material->colorBlendFactor(), 0.46);
    const auto& frame = forest->landscape()->metrics.mapFrame;
    auto mask = std::dynamic_pointer_cast<SpriteNode>(contact->maskNode());
    EXPECT_EQ(mask->size(), (scene::Size{frame.width, frame.height}));
    // The map frame counts y downwards from the top, while nodes count it upwards. A frame at y
    // 200 with height 400 has its centre at 900 − (200 + 200) = 500 in the scene.
    EXPECT_EQ(mask->position(), (Point{frame.x + frame.width / 2, 900 - (frame.y + frame.height / 2)}));

    EXPECT_EQ(sprite("vignette")->alpha(), 0.3);
    // Without a focus session the dimmer is still in the tree, only fully clear, so that a later
    // session can fade the existing node.
    EXPECT_EQ(sprite("focus-dimmer")->alpha(), 0);
    EXPECT_EQ(sprite("focus-dimmer")->size(), (scene::Size{1440, 900}));
}

TEST_F(Landscape, AThemeWithoutEdgeOrBackdropStyleDrawsTheBuiltInOnes) {
    build(state);
    // The description names textures by their image surface and not by the texture object, so two
    // scenes compare equal only if they draw from the same loaded image.
    std::string builtIn = describe(*forest);
    // The first theme lacks both styles, the second only the edge style, so a fallback for the
    // edge is tested with and without a given backdrop.
    for (ForestTheme theme : {themeWithEnvironment(std::nullopt, std::nullopt),
                              themeWithEnvironment(std::nullopt, ForestThemeEnvironment::defaultEnvironment().backdropStyle)}) {
        // A scene of its own for each theme, so that nothing kept by an earlier build can stand in
        // for the fallback.
        auto other = RecordingScene::make(loop);
        WallpaperRenderState s = state;
        s.theme = theme;
        other->update(s);
        EXPECT_EQ(firstDifference(describe(*other), builtIn), "");
    }
}

TEST_F(Landscape, HalloweenBringsTheTwilightInPlaceOfTheSun) {
    state.wallpaperSettings.halloweenDecorationsEnabled = true;
    build(state);
    EXPECT_TRUE(forest->usesHalloweenProps());
    auto glow = sprite("warm-glow");
    // The glow moves from the left side to the right, to (1209.6, 747), the same point that is
    // later expected as the moon's centre.
    EXPECT_EQ(glow->position(), (Point{0.84 * 1440, 0.83 * 900}));
    expectColor(glow->color(), ForestWallpaperScene::color("#9698C0"));
    EXPECT_EQ(glow->alpha(), 0.12);
    auto canopy = sprite("forest-canopy");
    expectColor(canopy->color(), ForestWallpaperScene::color("#353349"));
    EXPECT_EQ(canopy->colorBlendFactor(), 0.55);
    // The contact band takes the same colour and strength as the canopy behind it, in place of its
    // usual 0.46 blend.
    auto material = std::dynamic_pointer_cast<SpriteNode>(forest->childNamed("forest-canopy-contact")->children()[0]);
    expectColor(material->color(), ForestWallpaperScene::color("#353349"));
    EXPECT_EQ(material->colorBlendFactor(), 0.55);

    EXPECT_FALSE(forest->childNamed("sun-ray"));
    EXPECT_FALSE(forest->childNamed("pollen"));
    // The order matters: mist and moon belong to the sky and come before the ground layers, while
    // the props follow everything that lies on the island.
    EXPECT_EQ(forest->calls, (std::vector<std::string>{"halloween-mist", "halloween-moon", "modular-path",
                                                       "surface-details", "pond-decorations", "halloween-props"}));
    EXPECT_EQ(forest->moonCenter, (Point{0.84 * 1440, 0.83 * 900}));
    // The props come last, and belong to the landscape.
    EXPECT_EQ(forest->children().back()->name(), "halloween-prop");
    // The recording scene adds one real node for the props. A count taken before they were added
    // would be one short.
    EXPECT_EQ(forest->landscape()->nodeCount, forest->children().size());
}

TEST_F(Landscape, ThrottlingGreysTheSkyAndTheCanopyButNotTheContactBand) {
    struct Case {
        bool halloween;
        double contact;
    };
    // `contact` is the band's usual blend for that look. Throttling must leave it unchanged, at
    // 0.46 by day and 0.55 at Halloween.
    for (Case c : {Case{false, 0.46}, Case{true, 0.55}}) {
        state.isRenderingThrottled = true;
        state.wallpaperSettings.halloweenDecorationsEnabled = c.halloween;
        build(state);
        for (const char* name : {"background", "forest-canopy"}) {
            if (c.halloween && std::string(name) == "forest-canopy") continue;  // recoloured instead
            // The sprite is mixed 28 % towards middle grey, which dulls the picture but keeps it
            // recognisable.
            EXPECT_NEAR(sprite(name)->colorBlendFactor(), 0.28, 1e-12) << name;
            EXPECT_EQ(sprite(name)->color(), Color::gray(0.5)) << name;
        }
        auto material = std::dynamic_pointer_cast<SpriteNode>(forest->childNamed("forest-canopy-contact")->children()[0]);
        EXPECT_EQ(material->colorBlendFactor(), c.contact);
    }
}

TEST_F(Landscape, OnlyALayoutWithoutTerrainBlueprintPaintsItsSurfaceFeaturesAndPathArt) {
    // An unknown id makes the scene use the catalog's first environment, as the comparisons with
    // `fallback` show.
    state.forestLayoutID = "not-a-layout";
    build(state);
    const ForestLayoutEnvironment& fallback = ForestEnvironmentCatalog::environments().front();
    // Neither the modular path nor the pond decorations are called here. The flat features and the
    // path picture take their place, so a layout never gets two kinds of path.
    EXPECT_EQ(forest->calls, (std::vector<std::string>{"surface-details", "surface-features", "path-art"}));
    EXPECT_EQ(forest->surfaceFeatures, fallback.surfaceFeatures);
    EXPECT_EQ(forest->pathArt, fallback.pathAssetPath);
    EXPECT_FALSE(forest->childNamed("pond-surface"));
    EXPECT_EQ(forest->landscape()->layoutEnvironment, fallback);

    state.forestLayoutID = "forest-edge";
    build(state);
    // build() emptied the list, so these counts concern the second layout alone and not the calls
    // recorded for the fallback.
    EXPECT_EQ(std::count(forest->calls.begin(), forest->calls.end(), "surface-features"), 0);
    EXPECT_EQ(std::count(forest->calls.begin(), forest->calls.end(), "path-art"), 0);
    EXPECT_TRUE(forest->childNamed("pond-surface"));
}

TEST_F(Landscape, ThePlacementMapIsKeptForItsLayoutAndGrid) {
    const auto& first = build(state);
    // Taken before any further build, to compare with what the cache holds later.
    auto map = forest->cachedPlacementMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->layoutID, "forest-edge");
    EXPECT_EQ(map->columns, 20);
    EXPECT_FALSE(first.rendererSlots.empty());
    EXPECT_EQ(first.rendererSlots, forest->cachedTreeSlots());
    // The slots from the map also have to reach the metrics, so that code reading either one
    // places trees at the same points.
    EXPECT_EQ(first.metrics.fallbackTreeSpawnPoints, first.rendererSlots);

    // A new landscape on the same layout and grid takes the same map.
    state.isRenderingThrottled = true;
    // Throttling changes the look and so rebuilds the landscape (the count goes to 2), but it has
    // no part in the choice of map.
    build(state);
    EXPECT_EQ(forest->landscapeRenderCount(), 2);
    EXPECT_EQ(forest->cachedPlacementMap(), map);

    // Slots given by a preview are used as they are and leave the cache alone.
    ForestSpawnPoint slot;
    slot.id = "only";
    slot.x = slot.y = 0.5;
    state.treeSlotsOverride = std::vector{slot};
    state.showsPlacementMap = true;
    const auto& overridden = build(state);
    EXPECT_EQ(overridden.rendererSlots, std::vector{slot});
    EXPECT_EQ(forest->cachedPlacementMap(), map);
    // The overlay still shows the map of this layout and grid.
    ASSERT_TRUE(forest->overlaidMap);
    // The overlay gets the whole map even though trees now use only the one given slot.
    EXPECT_EQ(*forest->overlaidMap, *map);

    // A smaller island has fewer cells: another grid, another map.
    state.treeSlotsOverride.reset();
    // The narrower island has fewer than 20 columns. A map for the old grid would place slots on
    // cells that no longer exist.
    state.canvasLayout.widthFraction = 0.6;
    build(state);
    EXPECT_NE(forest->cachedPlacementMap(), map);
    EXPECT_EQ(forest->cachedPlacementMap()->columns, forest->landscape()->metrics.gridGeometry.columns);
    EXPECT_LT(forest->cachedPlacementMap()->columns, 20);

    auto fresh = RecordingScene::make(loop);
    state.treeSlotsOverride = std::vector{slot};
    fresh->update(state);
    // The overlay is still switched on in this state, yet a scene that has only been given slots
    // keeps no map in its cache.
    EXPECT_FALSE(fresh->cachedPlacementMap());
}

TEST_F(Landscape, TheIslandsShadowsFallOutsideItAndTheRimRunsAlongIt) {
    build(state);
    const auto& metrics = forest->landscape()->metrics;
    const auto& frame = metrics.mapFrame;
    auto silhouette = ForestWallpaperTextures::islandSilhouettePoints(20, 20, 1.65);
    std::vector<Point> points;
    // The silhouette comes in map coordinates; mapPoint() turns it into the scene points that the
    // masks and shadow centres are checked against.
    for (auto p : silhouette) points.push_back(metrics.mapPoint(p));
    auto bounds = scene::Path::polygon(points).bounds();

    struct Case {
        const char* name;
        double widthScale, alpha;
    };
    for (Case c : {Case{"island-shadow", 1.085, 0.14}, Case{"island-contact-shadow", 1.035, 0.22}}) {
        auto crop = first<CropNode>(*forest, c.name);
        ASSERT_TRUE(crop) << c.name;
        EXPECT_EQ(crop->userValue("widthScale")->number(), c.widthScale);
        EXPECT_EQ(crop->userValue("usesExteriorMask")->boolean(), true);
        EXPECT_EQ(crop->userValue("silhouetteCenterX")->number(), bounds.midX());
        auto shadow = std::dynamic_pointer_cast<SpriteNode>(crop->children().at(0));
        EXPECT_EQ(shadow->position(), bounds.center());
        EXPECT_NEAR(shadow->size().width, c.widthScale * frame.width, 1e-9);
        // The height follows the width in the ratio 560 / 1024. For a frame 1000 wide the cast
        // shadow is 1085 × 593.4.
        EXPECT_NEAR(shadow->size().height, c.widthScale * frame.width * 560 / 1024, 1e-9);
        EXPECT_EQ(shadow->alpha(), c.alpha);
        // The scene with the island cut out: its outline, then the silhouette the other way round.
        auto mask = std::dynamic_pointer_cast<ShapeNode>(crop->maskNode());
        const auto& e = mask->path().elements();
        // The rectangle takes 5 elements (a move, three lines, a close), and the six-point
        // silhouette takes 7 (a move, five lines, a close).
        ASSERT_EQ(e.size(), 5u + 7u);
        EXPECT_EQ(e[1].points[0], (Point{0, 900}));
        // The silhouette begins at its last point and runs backwards. Under the non-zero winding
        // rule two opposite directions cancel out, which leaves a hole the shape of the island.
        EXPECT_EQ(e[5].points[0], points.back());
        EXPECT_EQ(e[6].points[0], points[4]);
    }
    auto cast = std::dynamic_pointer_cast<SpriteNode>(forest->childNamed("island-shadow")->children()[0]);
    EXPECT_NEAR(cast->colorBlendFactor(), 0.28 * 0.14, 1e-12);

    auto rim = sprite("focus-rim");
    // The rim hangs from the middle of its top edge, 4 points below the top of the map frame, so
    // its size changes only how far it reaches down and sideways.
    EXPECT_EQ(rim->anchorPoint(), (Point{0.5, 1}));
    EXPECT_EQ(rim->position(), (Point{frame.x + frame.width / 2, 900 - frame.y - 4}));
    EXPECT_NEAR(rim->size().width, 1.015 * frame.width, 1e-9);
    EXPECT_EQ(rim->blendMode(), scene::BlendMode::add);
    EXPECT_EQ(rim->color(), ForestSceneColors::amber());
    EXPECT_EQ(rim->alpha(), 0.15);
}

TEST_F(Landscape, WithoutTheIslandShadowArtThereIsNoShadowAndNoRim) {
    // A copy of the default edge style with only the shadow path changed, so the other edge art
    // still loads and the underlay can be expected below.
    ForestIslandEdgeStyle edge = *ForestThemeEnvironment::defaultEnvironment().islandEdgeStyle;
    edge.islandShadowAssetPath = "assets/test/no-such-shadow.png";
    state.theme = themeWithEnvironment(edge, std::nullopt);
    build(state);
    for (const char* name : {"island-shadow", "island-contact-shadow", "focus-rim"})
        EXPECT_FALSE(forest->childNamed(name)) << name;
    EXPECT_TRUE(forest->childNamed("terrain-underlay"));
}

TEST_F(Landscape, TheRimAndTheDimmerShowTheFocusSession) {
    state.isFocusActive = true;
    build(state);
    EXPECT_FALSE(forest->childNamed("focus-rim")->isHidden());
    EXPECT_EQ(sprite("focus-dimmer")->alpha(), 0.18);

    // A new tree keeps the landscape; focus ending hides the rim and fades the dimmer out.
    state.isFocusActive = false;
    state.objects.push_back(tree(0.3, 0.4));
    build(state);
    // Neither the focus flag nor the objects call for a new landscape; the existing rim and dimmer
    // nodes are changed in place.
    EXPECT_EQ(forest->landscapeRenderCount(), 1);
    EXPECT_TRUE(forest->childNamed("focus-rim")->isHidden());
    // The clock has not moved since the update, so the fade is queued but has not yet lowered the
    // alpha.
    EXPECT_EQ(sprite("focus-dimmer")->alpha(), 0.18);
    EXPECT_TRUE(sprite("focus-dimmer")->isAnimating());
}

TEST_F(Landscape, TheAtmosphereTintCoversTheIslandsTop) {
    build(state);
    auto tint = first<ShapeNode>(*forest, "atmosphere-tint");
    const auto& metrics = forest->landscape()->metrics;
    EXPECT_EQ(tint->path(), ForestWallpaperTextures::islandTopFacePath(20, 20, metrics));
    auto palette = backgroundPalette(state.theme, false, false);
    // The palette's opacity goes into the fill colour's alpha. No line is drawn, as a stroke would
    // spill beyond the island's top.
    EXPECT_EQ(tint->fillColor(), (Color{palette.tintRed, palette.tintGreen, palette.tintBlue, palette.tintOpacity}));
    EXPECT_EQ(tint->lineWidth(), 0);
}

} // namespace landscape_test

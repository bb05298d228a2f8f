// The landscape: everything the scene draws underneath the trees, built once per landscape key
// in a fixed order, and the layers around the island itself (sky, glow, canopy, the canopy's
// contact band, the island's shadows and focus rim, the atmosphere tint).

#include "wallpaper/scene/ForestWallpaperScene.h"

#include "platform/scene/CropNode.h"
#include "platform/scene/ShapeNode.h"
#include "wallpaper/scene/ForestSceneColors.h"
#include "wallpaper/scene/ForestSceneGlowTextures.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"
#include "world/dressing/ForestEnvironmentCatalog.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <algorithm>

namespace orvane {

using platform::scene::Color;
using platform::scene::CropNode;
using platform::scene::FilteringMode;
using platform::scene::Path;
using platform::scene::Point;
using platform::scene::Rect;
using platform::scene::ShapeNode;
using platform::scene::ShapeNodePtr;
using platform::scene::Size;
using platform::scene::SpriteNode;
using platform::scene::SpriteNodePtr;
using platform::scene::TexturePtr;

namespace {

// The canopy texture fitted over the scene: its size, and the height of its lower edge, which
// shows `visibleHeightFraction` of the scene above it.
struct CanopyFit {
    // Covers the scene in both directions, so one of its sides usually overhangs it.
    Size size;
    // Zero or negative: the lower edge sits on the scene's bottom or below it, so no gap opens
    // under the art.
    double y = 0;
};

// Scales the art by one factor, so its proportions hold. The texture must not be null, and both
// callers return before this call when it is.
CanopyFit canopyFit(Size scene, const TexturePtr& texture, double visibleHeightFraction) {
    Size art = texture->size();
    // The larger ratio wins so that neither side falls short: a 1600x1000 scene and 800x400 art
    // give max(2, 2.5) = 2.5, hence a size of 2000x1000. The floors on the art's width and height
    // keep an empty texture from dividing by zero.
    double k = std::max(scene.width / std::max(art.width, 1.0), art.height < 1 ? scene.height : scene.height / art.height);
    Size size{k * art.width, k * art.height};
    double v = visibleHeightFraction;
    // With scene and fitted art both 1000 high, a fraction of 0.3 gives 300 - 700 = -400, so the
    // art's top edge lands at 600. A fraction of 0.6 gives 200, which the clamp brings down to 0.
    return {size, std::min(v * scene.height - (1 - v) * size.height, 0.0)};
}

// A sprite over the whole scene from its lower-left corner; none without a texture.
SpriteNodePtr sceneSprite(const TexturePtr& texture, Size scene, const char* name, double z) {
    if (!texture) return nullptr;
    auto sprite = SpriteNode::make(texture, scene);
    sprite->setName(name);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition({0, 0});
    sprite->setZPosition(z);
    return sprite;
}

// The opaque white fill marks what a crop node lets through. The stroke is clear so that the
// outline doesn't widen that area.
ShapeNodePtr maskShape(Path path) {
    auto mask = ShapeNode::make(std::move(path));
    mask->setFillColor(Color::white());
    mask->setStrokeColor(Color::clear());
    return mask;
}

} // namespace

// MARK: the build

void ForestWallpaperScene::beginLandscape(const LandscapeKey& key) {
    // Counts builds, not frames: it goes up once for each landscape that is built.
    ++landscapeRenderCount_;
    usesHalloweenProps_ = key.halloweenDecorationsEnabled;
}

// Order matters for the data more than for the drawing, since layers stack by z position: the
// placement yields the slots, the metrics need the slots, and nearly everything after the backdrop
// needs the metrics.
ForestWallpaperScene::Landscape ForestWallpaperScene::buildLandscape(const WallpaperRenderState& state,
                                                                     const LandscapeKey& key,
                                                                     const WallpaperBackgroundPalette& palette) {
    beginLandscape(key);
    addBackdrop(state, palette);

    Size sceneSize = size();
    WallpaperCanvasLayout grid = state.canvasLayout.normalized(sceneSize.width, sceneSize.height);
    const ForestTheme& theme = state.theme;
    // The map variant is picked by the scene's aspect ratio, about 1.78 for 1920x1080. The floors
    // of 1 keep the ratio finite and above zero while the scene has no size yet.
    const ForestThemeMapVariant& mapVariant =
        theme.mapVariant(std::max(sceneSize.width, 1.0) / std::max(sceneSize.height, 1.0));
    ForestIslandEdgeStyle edgeStyle = islandEdgeStyle(theme);
    ForestBackdropStyle backdrop = backdropStyle(theme);
    const ForestLayoutEnvironment& environment = ForestEnvironmentCatalog::environment(state.forestLayoutID);
    const ForestLayoutTemplate* layout = ForestLayoutCatalog::layout(state.forestLayoutID);
    // An unknown layout ID falls back to the first template, so the catalog must hold at least
    // one.
    if (!layout) layout = &ForestLayoutCatalog::templates().front();

    PlacementResult placed = placement(state, grid, *layout, environment);
    auto metrics = ForestWallpaperRendererMetrics::make(sceneSize, state, placed.slots);

    addCanopyContact(backdrop, edgeStyle, metrics, key.halloweenDecorationsEnabled, key.saturation);
    addIslandShadows(edgeStyle, metrics, palette);
    addTerrain(mapVariant, theme.mapVariant(1.6), metrics, grid, state.forestLayoutID, edgeStyle, palette);

    // A layout with a terrain blueprint already holds its path and water in the terrain.
    const ForestTerrainBlueprint* blueprint = ForestTerrainBlueprint::blueprint(state.forestLayoutID);
    if (!blueprint) {
        addSurfaceFeatures(environment.surfaceFeatures, metrics);
        // Surface features that include a path have just drawn it, so the separate path art is
        // laid only when the list has none.
        bool hasPath = std::any_of(environment.surfaceFeatures.begin(), environment.surfaceFeatures.end(),
                                   [](const ForestSurfaceFeature& f) { return f.kind == ForestSurfaceFeatureKind::path; });
        if (!hasPath) addPathArt(environment.pathAssetPath, metrics, palette);
    }
    addAtmosphereTint(palette, metrics, grid);
    if (blueprint) addPondDecorations(*blueprint, metrics, grid.gridColumns, grid.gridRows, palette);
    // The map can be dereferenced here because each way out of placement returns one, whether
    // freshly built or cached.
    if (state.showsPlacementMap) addPlacementMapOverlay(*placed.map, metrics);
    if (state.wallpaperSettings.halloweenDecorationsEnabled) addHalloweenProps(state, metrics, grid);

    // The child count is read last, so it takes in each layer added above; nodes appended
    // afterwards have indices from this count on. Slots and metrics are moved out, so nothing may
    // use them past this point.
    return Landscape{key, std::move(metrics), std::move(placed.slots), environment, children().size()};
}

// Returns the placement map together with the slots the trees stand in. With caller-given slots
// the map is built afresh and the cache is neither read nor written; otherwise one cached result
// is reused while layout and grid size stay the same.
ForestWallpaperScene::PlacementResult ForestWallpaperScene::placement(const WallpaperRenderState& state,
                                                                      const WallpaperCanvasLayout& grid,
                                                                      const ForestLayoutTemplate& layout,
                                                                      const ForestLayoutEnvironment& environment) {
    auto build = [&] {
        return std::make_shared<const ForestPlacementMap>(ForestPlacementMap::forLayout(
            layout.id, grid.gridColumns, grid.gridRows, layout.reservedAreas, layout.growableAreas, environment.landmark));
    };
    // Slots given by the caller (a preview) are theirs alone: the cache serves the desktop's layout.
    if (state.treeSlotsOverride) return {build(), *state.treeSlotsOverride};
    // The key holds only the layout ID and grid size. Areas, tree slots and landmark are taken as
    // fixed for a given ID, so anything else the placement comes to depend on must join the key,
    // or a stale result is returned.
    PlacementCacheKey key{layout.id, grid.gridColumns, grid.gridRows};
    if (placementCacheKey_ == key && cachedPlacementMap_) return {cachedPlacementMap_, cachedTreeSlots_};
    auto map = build();
    std::vector<ForestSpawnPoint> slots = map->fittedSpawnPoints(layout.treeSlots, std::nullopt);
    // Key, map and slots describe one result and are replaced together; updating one alone would
    // pair a map with another grid's slots.
    placementCacheKey_ = key;
    cachedPlacementMap_ = map;
    // A copy, because the local vector is moved into the return value below while the cache keeps
    // its own.
    cachedTreeSlots_ = slots;
    return {std::move(map), std::move(slots)};
}

// Falls back in two steps: a theme without an environment uses the built-in one, and an
// environment without an edge style uses the built-in style. The built-in environment must
// therefore define a style, as it is dereferenced unchecked.
ForestIslandEdgeStyle ForestWallpaperScene::islandEdgeStyle(const ForestTheme& theme) {
    const ForestThemeEnvironment& builtIn = ForestThemeEnvironment::defaultEnvironment();
    const ForestThemeEnvironment& environment = theme.environment ? *theme.environment : builtIn;
    ForestIslandEdgeStyle style = environment.islandEdgeStyle ? *environment.islandEdgeStyle : *builtIn.islandEdgeStyle;
    // A theme file could push the island's sides off the screen (or out of numbers altogether).
    style.depthFraction = ForestWallpaperTextures::islandDepthFraction(style.depthFraction);
    return style;
}

// Has the same two-step fallback as islandEdgeStyle. A style is taken whole: a theme that supplies
// one gets no single fields filled in from the built-in style here.
ForestBackdropStyle ForestWallpaperScene::backdropStyle(const ForestTheme& theme) {
    const ForestThemeEnvironment& builtIn = ForestThemeEnvironment::defaultEnvironment();
    const ForestThemeEnvironment& environment = theme.environment ? *theme.environment : builtIn;
    return environment.backdropStyle ? *environment.backdropStyle : *builtIn.backdropStyle;
}

// MARK: sky

void ForestWallpaperScene::addBackdrop(const WallpaperRenderState& state, const WallpaperBackgroundPalette& palette) {
    Size scene = size();
    // The class name is needed because the local variable hides the member function of the same
    // name, even within its own initializer.
    double saturation = ForestWallpaperScene::saturation(state);
    bool halloween = state.wallpaperSettings.halloweenDecorationsEnabled;
    ForestBackdropStyle backdrop = backdropStyle(state.theme);

    Color top{palette.topRed, palette.topGreen, palette.topBlue, 1};
    Color bottom{palette.bottomRed, palette.bottomGreen, palette.bottomBlue, 1};
    if (auto background = sceneSprite(ForestWallpaperTextures::gradientTexture(top, bottom), scene, "background", 0)) {
        background->setColor(Color::gray(0.5));
        // Desaturation is a gray tint whose weight is what saturation lacks: 1 leaves the gradient
        // as drawn, 0.7 gives the gray a weight of 0.3.
        background->setColorBlendFactor(1 - saturation);
        addChild(background);
    }

    if (const TexturePtr& dot = ForestSceneGlowTextures::softDot()) {
        // Large enough to cover the scene from an off-centre spot: centred at 0.16 of the width it
        // runs from -0.94 to 1.26, and at 0.82 of the height from -0.28 to 1.92, so the sprite's
        // edge never cuts through the view.
        auto glow = SpriteNode::make(dot, {2.2 * scene.width, 2.2 * scene.height});
        glow->setName("warm-glow");
        // The low sun stands to the upper left; the Halloween moon to the upper right.
        glow->setPosition(halloween ? Point{0.84 * scene.width, 0.83 * scene.height}
                                    : Point{0.16 * scene.width, 0.82 * scene.height});
        glow->setColor(halloween ? color("#9698C0") : color(backdrop.glowColorHex));
        glow->setColorBlendFactor(1);
        glow->setAlpha(halloween ? 0.12 : backdrop.glowOpacity);
        glow->setZPosition(0.2);
        addChild(glow);
    }

    addCanopy(backdrop, saturation);
    if (halloween) {
        // The canopy is looked up by name because addCanopy returns nothing, and it may be absent
        // when its texture didn't load. The night tint replaces the gray one set there, so on
        // Halloween the canopy's blend no longer follows the saturation.
        if (auto canopy = std::dynamic_pointer_cast<SpriteNode>(childNamed("forest-canopy"))) {
            canopy->setColor(color("#353349"));
            canopy->setColorBlendFactor(0.55);
        }
        addHalloweenMist();
        // The same point as the Halloween glow above; move both together, or the glow no longer
        // surrounds the moon.
        addHalloweenMoon({0.84 * scene.width, 0.83 * scene.height});
    } else {
        addSunRayLayer(top);
    }

    if (auto vignette = sceneSprite(ForestWallpaperTextures::vignetteTexture(scene.width, scene.height), scene,
                                    "vignette", 1)) {
        vignette->setAlpha(0.3);
        addChild(vignette);
    }

    // At z 2 it darkens the sky, canopy, vignette and canopy contact below it, while the island's
    // shadows and rim, from z 5 up, keep their brightness. updateFocusRim finds it by name and
    // fades its alpha.
    auto dimmer = SpriteNode::make(Color::black(), scene);
    dimmer->setName("focus-dimmer");
    dimmer->setAnchorPoint({0, 0});
    dimmer->setPosition({0, 0});
    dimmer->setZPosition(2);
    dimmer->setAlpha(palette.focusTint);
    addChild(dimmer);
}

void ForestWallpaperScene::addCanopy(const ForestBackdropStyle& backdrop, double saturation) {
    TexturePtr texture = ForestWallpaperTextures::assetTexture(backdrop.canopyAssetPath, FilteringMode::linear);
    if (!texture) return;
    CanopyFit fit = canopyFit(size(), texture, backdrop.visibleHeightFraction);
    auto canopy = SpriteNode::make(texture, fit.size);
    canopy->setName("forest-canopy");
    // Anchored at the middle of the lower edge, so the fitted y can be used directly and any extra
    // width overhangs equally left and right.
    canopy->setAnchorPoint({0.5, 0});
    canopy->setPosition({size().width / 2, fit.y});
    canopy->setAlpha(backdrop.canopyOpacity);
    canopy->setColor(Color::gray(0.5));
    canopy->setColorBlendFactor(1 - saturation);
    canopy->setZPosition(0.4);
    canopy->userData().insert_or_assign("assetPath", backdrop.canopyAssetPath);
    addChild(canopy);
}

// Draws the canopy a second time, darker and slightly raised, and crops it to a mask made from the
// grid and the island's depth. It needs both textures and adds nothing when either is missing.
void ForestWallpaperScene::addCanopyContact(const ForestBackdropStyle& backdrop, const ForestIslandEdgeStyle& edgeStyle,
                                            const ForestWallpaperRendererMetrics& metrics, bool halloween,
                                            double saturation) {
    TexturePtr texture = ForestWallpaperTextures::assetTexture(backdrop.canopyAssetPath, FilteringMode::linear);
    TexturePtr contact = ForestWallpaperTextures::forestContactMaskTexture(
        metrics.gridGeometry.columns, metrics.gridGeometry.rows, edgeStyle.depthFraction);
    if (!texture || !contact) return;
    Size scene = size();
    const CanvasRect& frame = metrics.mapFrame;

    // The canopy seems to sink behind the island: a dark copy shows just under its front edges.
    auto mask = SpriteNode::make(contact, {frame.width, frame.height});
    // The map frame is measured from the top and the scene from the bottom, so y is flipped: in a
    // 1000-high scene, a frame at y 200 with height 500 has its centre at 1000 - 450 = 550.
    mask->setPosition({frame.x + frame.width / 2, scene.height - (frame.y + frame.height / 2)});
    auto crop = CropNode::make(mask);
    crop->setName("forest-canopy-contact");
    crop->setZPosition(1.1);
    crop->userData().insert_or_assign("assetPath", backdrop.canopyAssetPath);
    // The opacity and lift recorded here repeat the literals used for the material below; change
    // them in both places.
    crop->userData().insert_or_assign("opacity", 0.11);
    crop->userData().insert_or_assign("liftFraction", 0.018);

    // The same fit as the canopy itself, so that the copy's pattern lines up with it apart from
    // the lift, which is 18 units in a 1000-high scene.
    CanopyFit fit = canopyFit(scene, texture, backdrop.visibleHeightFraction);
    auto material = SpriteNode::make(texture, fit.size);
    material->setName("forest-canopy-contact-material");
    material->setAnchorPoint({0.5, 0});
    material->setPosition({scene.width / 2, fit.y + 0.018 * scene.height});
    material->setAlpha(0.11);
    material->setColor(color(halloween ? "#353349" : "#465246"));
    // The tint has a minimum weight and grows only once desaturation asks for more: by day,
    // saturation 1 gives 0.46 and saturation 0.4 gives 0.6.
    material->setColorBlendFactor(std::max(halloween ? 0.55 : 0.46, 1 - saturation));
    crop->addChild(material);
    addChild(crop);
}

// MARK: around the island

void ForestWallpaperScene::addIslandShadows(const ForestIslandEdgeStyle& edgeStyle,
                                            const ForestWallpaperRendererMetrics& metrics,
                                            const WallpaperBackgroundPalette& palette) {
    TexturePtr texture = ForestWallpaperTextures::assetTexture(edgeStyle.islandShadowAssetPath, FilteringMode::linear);
    if (!texture) return;
    Size scene = size();
    const CanvasRect& frame = metrics.mapFrame;
    double w = frame.width;
    double aspect = texture->size().height / std::max(texture->size().width, 1.0);

    std::vector<Point> silhouette;
    // The outline is converted to scene coordinates, as the mask and the shadow centre below both
    // work in them. It must hold at least one point, because the mask starts from its last one.
    for (const ForestThemePoint& p : ForestWallpaperTextures::islandSilhouettePoints(
             metrics.gridGeometry.columns, metrics.gridGeometry.rows, edgeStyle.depthFraction))
        silhouette.push_back(metrics.mapPoint(p));
    Rect bounds = Path::polygon(silhouette).bounds();

    // The scene with the island cut out (traced the other way round): shadows only fall outside it.
    auto exteriorMask = [&] {
        // The opposite directions of the two outlines are what make the hole: their windings
        // cancel inside the island. Reordering these corners, or the silhouette's points, would
        // fill it in.
        Path path = Path::polygon({{0, 0}, {0, scene.height}, {scene.width, scene.height}, {scene.width, 0}});
        path.moveTo(silhouette.back());
        for (auto p = silhouette.rbegin() + 1; p != silhouette.rend(); ++p) path.lineTo(*p);
        path.close();
        return maskShape(std::move(path));
    };
    // Adds one cropped shadow and hands back its sprite so the caller can tint it. The width scale
    // is relative to the map frame: 1.085 on a 1000-wide frame gives 1085, and the height follows
    // from the texture's proportions.
    auto shadow = [&](const char* name, double z, double widthScale, double alpha) {
        auto crop = CropNode::make(exteriorMask());
        crop->setName(name);
        crop->setZPosition(z);
        auto& data = crop->userData();
        data.insert_or_assign("assetPath", edgeStyle.islandShadowAssetPath);
        data.insert_or_assign("widthScale", widthScale);
        // Both recorded centres are equal because the sprite is placed at the centre of the
        // silhouette's bounds.
        data.insert_or_assign("shadowCenterX", bounds.midX());
        data.insert_or_assign("silhouetteCenterX", bounds.midX());
        data.insert_or_assign("usesExteriorMask", true);
        auto sprite = SpriteNode::make(texture, {widthScale * w, widthScale * w * aspect});
        sprite->setPosition(bounds.center());
        sprite->setAlpha(alpha);
        crop->addChild(sprite);
        addChild(crop);
        return sprite;
    };
    auto cast = shadow("island-shadow", 5, 1.085, 0.14);
    cast->setColor(ForestSceneColors::glow(palette));
    // The tint follows the palette at reduced strength: a tint opacity of 0.5 gives a blend of
    // 0.14.
    cast->setColorBlendFactor(0.28 * palette.tintOpacity);
    shadow("island-contact-shadow", 5.1, 1.035, 0.22);

    // Shown only while a focus session runs.
    auto rim = SpriteNode::make(texture, {1.015 * w, 1.015 * w * aspect});
    rim->setName("focus-rim");
    rim->setAnchorPoint({0.5, 1});
    // With the anchor on its top edge, the rim hangs from 4 units below the top of the map frame.
    // It isn't hidden here: updateFocusRim does that by name, so it has to run after a build.
    rim->setPosition({frame.x + w / 2, scene.height - frame.y - 4});
    rim->setAlpha(0.15);
    rim->setZPosition(6);
    rim->setColor(ForestSceneColors::amber());
    rim->setColorBlendFactor(1);
    rim->setBlendMode(platform::scene::BlendMode::add);
    rim->userData().insert_or_assign("assetPath", edgeStyle.islandShadowAssetPath);
    addChild(rim);
}

void ForestWallpaperScene::addAtmosphereTint(const WallpaperBackgroundPalette& palette,
                                             const ForestWallpaperRendererMetrics& metrics,
                                             const WallpaperCanvasLayout& grid) {
    // The shape follows only the island's top face, so its sides and the sky keep their own
    // colours.
    auto tint = ShapeNode::make(ForestWallpaperTextures::islandTopFacePath(grid.gridColumns, grid.gridRows, metrics));
    tint->setName("atmosphere-tint");
    tint->setFillColor(ForestSceneColors::glow(palette).withAlpha(palette.tintOpacity));
    tint->setStrokeColor(Color::clear());
    tint->setLineWidth(0);
    tint->setZPosition(17);
    addChild(tint);
}

} // namespace orvane

// The island itself: the theme's painted shapes and tiles on its top, its two soil sides with
// their shade bands and grass lip, the broad light and shade over the grass, and the pond.

#include "wallpaper/scene/ForestWallpaperScene.h"

#include "platform/scene/CropNode.h"
#include "platform/scene/ShapeNode.h"
#include "wallpaper/scene/ForestSceneColors.h"
#include "wallpaper/scene/ForestIslandSoil.h"
#include "wallpaper/scene/ForestSceneGlowTextures.h"
#include "wallpaper/scene/ForestWallpaperTerrainLightZone.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane {

using platform::scene::Color;
using platform::scene::CropNode;
using platform::scene::FilteringMode;
using platform::scene::Node;
using platform::scene::ParallelogramWarp;
using platform::scene::Point;
using platform::scene::Rect;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::TexturePtr;
using Textures = ForestWallpaperTextures;

namespace {

// One constant serves both the texture lookup and the pond node's "assetPath" entry, so the two
// cannot differ.
const std::string pondAssetPath = "assets/focus-forest-cozy-v2/terrain/modular/cozy-pond-integrated-v4.png";

// The wavy upper edge of each side's shaded lower band: positions along the side and offsets in
// units of the side's depth.
constexpr std::array<double, 7> waveStops{0, 0.14, 0.31, 0.48, 0.67, 0.84, 1.0};
// shadeBand() reads both arrays with one index, so they need the same number of entries. A
// positive offset moves the wave down the side, a negative one up.
constexpr std::array<double, 7> waveOffsets{0.01, -0.055, 0.035, -0.025, 0.06, -0.04, 0.015};

// Map points are fractions of the map frame with y growing downward, so adding to y moves a point
// toward the foot of the island.
ForestThemePoint lowered(ForestThemePoint p, double by) { return {p.x, p.y + by}; }

// A t of 0 gives `from` and 1 gives `to`; nothing clamps values outside that range.
ForestThemePoint along(ForestThemePoint from, ForestThemePoint to, double t) {
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

// The map frame in scene coordinates.
Rect sceneFrame(const ForestWallpaperRendererMetrics& metrics) {
    const CanvasRect& f = metrics.mapFrame;
    // The map frame counts y down from the top while the scene counts up from the bottom, so the
    // rect's origin becomes the frame's lower edge. In a scene 1000 high, a frame at y 200 with
    // height 500 starts at 1000 - 200 - 500 = 300.
    return {f.x, metrics.sceneSize.height - f.y - f.height, f.width, f.height};
}

// The sides are warmed toward the sky's glow, as everything lit by it.
struct SideLight {
    Color glow;
    double opacity;
    Color mixed(std::string_view hex) const {
        Color c = ForestWallpaperScene::color(hex);
        // At full tint opacity a colour moves 36 % of the way to the glow, at 0.5 only 18 %, and
        // at 0 it keeps its own value.
        double f = 0.36 * opacity;
        return {c.red + (glow.red - c.red) * f, c.green + (glow.green - c.green) * f,
                c.blue + (glow.blue - c.blue) * f, c.alpha + (glow.alpha - c.alpha) * f};
    }
};

} // namespace

// Adds the shape layers first, then each tile layer with whatever its ground needs, and the
// surface details last. What covers what is set by the z positions, which all derive from the
// layer's own zPosition.
void ForestWallpaperScene::addTerrain(const ForestThemeMapVariant& mapVariant,
                                      const ForestThemeMapVariant& referenceVariant,
                                      const ForestWallpaperRendererMetrics& metrics, const WallpaperCanvasLayout& grid,
                                      const std::string& layoutID, const ForestIslandEdgeStyle& edgeStyle,
                                      const WallpaperBackgroundPalette& palette) {
    for (const ForestThemeShapeLayer& layer : mapVariant.shapeLayers) {
        auto shape = ShapeNode::make(metrics.mapPath(layer.points));
        shape->setName("map-layer");
        shape->setFillColor(color(layer.fillColorHex).withAlpha(layer.opacity));
        shape->setStrokeColor(layer.strokeColorHex ? color(*layer.strokeColorHex) : Color::clear());
        // The width is given at the theme's scale and grows with the sprites. A missing width
        // counts as 0, and a negative one is raised to 0.
        shape->setLineWidth(std::max(metrics.spriteScale * layer.lineWidth.value_or(0), 0.0));
        shape->setZPosition(layer.zPosition);
        addChild(shape);
    }

    // A variant without tiles takes the reference variant's tile layers whole; the two lists are
    // never merged.
    const auto& tileLayers = mapVariant.tileLayers.empty() ? referenceVariant.tileLayers : mapVariant.tileLayers;
    // Null when the layout has no blueprint, in which case the ground is still drawn but gets
    // neither path nor pond.
    const ForestTerrainBlueprint* blueprint = ForestTerrainBlueprint::blueprint(layoutID);
    double width = metrics.mapFrame.width;
    for (const ForestThemeTileLayer& layer : tileLayers) {
        // A one-tile layer is the island's ground: it gets sides, light, path and pond. A layer of
        // several tiles is a picture laid out by hand, drawn as it is.
        bool ground = layer.tiles.size() == 1;
        double o = layer.opacity, z = layer.zPosition;
        // A single-cell grid gets no sides. Passing z - 1 puts everything the edge adds between z
        // - 2 and z - 1, below ground tiles at z unless a tile's zOffset reaches down that far.
        if (ground && (grid.gridColumns > 1 || grid.gridRows > 1))
            addTerrainEdge(metrics, grid, edgeStyle, palette, o, z - 1);
        for (const ForestThemeTile& tile :
             Textures::expandTemplateTile(layer.tiles, grid.gridColumns, grid.gridRows, layoutID)) {
            // Tile widths are fractions of the map frame's width. A tile whose sprite cannot be
            // made is skipped and the others are still drawn.
            auto sprite = makeAssetSprite(tile.assetPath, "map-layer", tile.width * width);
            if (!sprite) continue;
            sprite->setPosition(metrics.mapPoint({tile.x, tile.y}));
            sprite->setAlpha(o * tile.opacity);
            sprite->setZPosition(z + tile.zOffset);
            addChild(sprite);
        }
        if (!ground) continue;
        // The unexpanded template tile stands for the whole ground here: its zOffset places the
        // light and the pond just above the tiles made from it.
        const ForestThemeTile& tile = layer.tiles.front();
        addTerrainLightZones(tile, o, z, metrics, grid);
        if (blueprint) {
            addModularPath(*blueprint, tile, metrics, grid.gridColumns, grid.gridRows, o, z);
            addPondSurface(*blueprint, tile, o, z, metrics);
        }
    }

    // A variant with its own tiles but no detail sprites wants none; one with neither borrows both.
    bool borrows = mapVariant.spriteLayers.empty() && mapVariant.tileLayers.empty();
    addSurfaceDetails(borrows ? referenceVariant.spriteLayers : mapVariant.spriteLayers, metrics);
}

// Builds the sides from back to front within one unit of z: base colours at z - 1, shade bands
// near z - 0.97, soil near z - 0.94, lip colour near z - 0.88, lip picture near z - 0.82, and the
// top face's underlay at z. New layers must fit into these gaps to keep the order.
void ForestWallpaperScene::addTerrainEdge(const ForestWallpaperRendererMetrics& metrics,
                                          const WallpaperCanvasLayout& grid, const ForestIslandEdgeStyle& edgeStyle,
                                          const WallpaperBackgroundPalette& palette, double o, double z) {
    auto corners = Textures::islandTopFacePoints(grid.gridColumns, grid.gridRows);
    // The corners come in the order top, right, bottom, left, and these references point into
    // `corners`, which has to live as long as they do.
    const ForestThemePoint &top = corners[0], &right = corners[1], &bottom = corners[2], &left = corners[3];
    double n = double(std::max<std::int64_t>(grid.gridColumns, 1)) + double(std::max<std::int64_t>(grid.gridRows, 1));
    // `e` is the height of the sides as a fraction of the map frame's height, shrinking as the
    // grid grows. A 3 by 3 grid has n = 6, so the style's depth is divided by 7; a 5 by 5 grid
    // divides it by 11.
    double e = Textures::islandDepthFraction(edgeStyle.depthFraction) / (n + 1);
    Color glow = ForestSceneColors::glow(palette);
    SideLight light{glow, palette.tintOpacity};

    // Adds one filled polygon without an outline, its points given in map fractions. The last
    // parameter is the node's z position, not the height of the sides.
    auto flat = [&](const char* name, const std::vector<ForestThemePoint>& polygon, Color fill, double alpha,
                    double depth) {
        auto shape = ShapeNode::make(metrics.mapPath(polygon));
        shape->setName(name);
        shape->setFillColor(fill.withAlpha(alpha));
        shape->setStrokeColor(Color::clear());
        shape->setLineWidth(0);
        shape->setZPosition(depth);
        addChild(shape);
    };
    // Outlines the lower part of a side: the wave runs from `from` to `to` at 0.465 to 0.58 of the
    // depth, then the outline returns along the foot. Reading the offsets backwards for the right
    // side makes both waves meet at the shared bottom corner, where each uses 0.015 and so lies at
    // 0.535 of the depth.
    auto shadeBand = [&](ForestThemePoint from, ForestThemePoint to, bool reversed) {
        std::vector<ForestThemePoint> band;
        for (std::size_t i = 0; i < waveStops.size(); ++i) {
            double offset = waveOffsets[reversed ? waveOffsets.size() - 1 - i : i];
            band.push_back(lowered(along(from, to, waveStops[i]), e * (offset + 0.52)));
        }
        // `to` comes before `from` so that the outline goes round the band instead of crossing
        // itself.
        band.push_back(lowered(to, e));
        band.push_back(lowered(from, e));
        return band;
    };
    // The lip takes the top 15 % of the side's depth. The colour fill and the lip picture's mask
    // both use this outline, so they cover the same strip.
    auto lipBand = [&](ForestThemePoint from, ForestThemePoint to) {
        return std::vector<ForestThemePoint>{from, to, lowered(to, 0.15 * e), lowered(from, 0.15 * e)};
    };

    flat("terrain-depth", {left, bottom, lowered(bottom, e), lowered(left, e)}, light.mixed(edgeStyle.leftDepthColorHex), o,
         z - 1);
    flat("terrain-depth", {bottom, right, lowered(right, e), lowered(bottom, e)},
         light.mixed(edgeStyle.rightDepthColorHex), o, z - 1);
    flat("terrain-depth-shade", shadeBand(left, bottom, false), light.mixed("#443A2A"), 0.25 * o, z - 0.97);
    flat("terrain-depth-shade", shadeBand(bottom, right, true), light.mixed("#342E25"), 0.29 * o, z - 0.96);

    Rect frame = sceneFrame(metrics);
    double textureTint = 0.32 * palette.tintOpacity;
    // Soil along each side, one texture repeat per segment, so it keeps its proportions on the
    // slanted faces.
    TexturePtr soil = Textures::assetTexture(edgeStyle.soilMaterialAssetPath, FilteringMode::linear);
    // The same depth in scene units, needed because the soil is laid out in scene coordinates
    // rather than map fractions.
    double depth = e * metrics.mapFrame.height;
    // Sides without depth have no soil to show.
    if (soil && frame.width() > 0 && frame.height() > 0 && depth > 0) {
        // Lays the soil along one side as a row of parallelograms: `a` is the side's upper
        // starting corner and `d` the vector along its upper edge, both in scene coordinates.
        auto addSoil = [&](ForestThemePoint from, ForestThemePoint to, double alpha, double layerZ) {
            Point a = metrics.mapPoint(from), d = metrics.mapPoint(to) - a;
            // The length is measured along the slant, so the number of repeats fits the edge as it
            // is seen and not its horizontal extent.
            double repeats = ForestIslandSoil::repeatCount(std::hypot(d.x, d.y), depth, soil->size());
            std::vector<ForestIslandSoil::Segment> segments = ForestIslandSoil::segments(repeats);
            auto container = Node::make("terrain-edge-material");
            container->setZPosition(layerZ);
            container->userData().insert_or_assign("assetPath", edgeStyle.soilMaterialAssetPath);
            container->userData().insert_or_assign("repeatCount", repeats);
            container->userData().insert_or_assign("preservesAspectRatio", true);
            // Turns a scene point into a fraction of the map frame. The sprites below have exactly
            // the frame's size and centre, so these fractions are also positions within the
            // sprite, as the warp needs.
            auto unit = [&](Point p) { return Point{(p.x - frame.minX()) / frame.width(), (p.y - frame.minY()) / frame.height()}; };
            for (std::size_t i = 0; i < segments.size(); ++i) {
                const ForestIslandSoil::Segment& segment = segments[i];
                // A segment with less than a full repeat takes only the left part of the texture:
                // a share of 0.4 uses the first 40 % of its width, so the soil is cut off rather
                // than squeezed.
                TexturePtr piece = segment.textureShare < 1 ? soil->subTexture(Rect(0, 0, segment.textureShare, 1)) : soil;
                if (!piece) continue;
                double t0 = segment.start, t1 = segment.end;
                // The ends are points on the upper edge: with t0 = 0.25 and t1 = 0.5 the piece
                // covers the second quarter of the side.
                Point upperLeft = a + d * t0, upperRight = a + d * t1;
                auto sprite = SpriteNode::make(piece, frame.size);
                sprite->setPosition(frame.center());
                // The corners go in as lower left, lower right and upper left; the fourth follows
                // from the parallelogram. Scene y points up, so subtracting the depth leads to the
                // foot.
                sprite->setWarp(ParallelogramWarp{unit(upperLeft - Point{0, depth}), unit(upperRight - Point{0, depth}),
                                                  unit(upperLeft)});
                sprite->setColor(glow);
                sprite->setColorBlendFactor(textureTint);
                sprite->setAlpha(alpha);
                sprite->userData().insert_or_assign("repeatSegment", static_cast<std::int64_t>(i));
                container->addChild(sprite);
            }
            addChild(container);
        };
        addSoil(left, bottom, 0.86 * o, z - 0.94);
        addSoil(bottom, right, 0.74 * o, z - 0.93);
    }

    // These colour strips lie under the lip picture and are all that shows of the lip when its
    // texture cannot be loaded.
    flat("terrain-grass-lip", lipBand(left, bottom), light.mixed(edgeStyle.grassLipColorHex), 0.22 * o, z - 0.88);
    flat("terrain-grass-lip", lipBand(bottom, right), light.mixed(edgeStyle.grassLipColorHex), 0.18 * o, z - 0.87);

    // The lip picture covers the island's frame and shows only through its band.
    if (TexturePtr lip = Textures::assetTexture(edgeStyle.grassLipAssetPath, FilteringMode::linear)) {
        // Clips the frame-sized picture to one band. Each side has its own crop node, which lets
        // the two carry different strengths while sharing one texture.
        auto addLip = [&](const std::vector<ForestThemePoint>& band, double alpha, double layerZ) {
            auto mask = ShapeNode::make(metrics.mapPath(band));
            mask->setFillColor(Color::white());
            mask->setStrokeColor(Color::clear());
            auto crop = CropNode::make(mask);
            crop->setName("terrain-grass-lip-texture");
            crop->setZPosition(layerZ);
            crop->userData().insert_or_assign("assetPath", edgeStyle.grassLipAssetPath);
            auto sprite = SpriteNode::make(lip, frame.size);
            sprite->setPosition(frame.center());
            sprite->setColor(glow);
            sprite->setColorBlendFactor(textureTint);
            sprite->setAlpha(alpha);
            crop->addChild(sprite);
            addChild(crop);
        };
        addLip(lipBand(left, bottom), 0.68 * o, z - 0.82);
        addLip(lipBand(bottom, right), 0.6 * o, z - 0.81);
    }

    // A plain plate in the shape of the top face, above the sides and below the ground tiles, so
    // gaps or translucent spots in the tiles show a grass tone.
    flat("terrain-underlay", {top, right, bottom, left}, light.mixed("#6C7849"), o, z);
}

// Lays stretched glows over the ground and clips them to the island's top face, since the zones
// are large enough to reach past its slanted edges.
void ForestWallpaperScene::addTerrainLightZones(const ForestThemeTile& tile, double opacity, double zPosition,
                                                const ForestWallpaperRendererMetrics& metrics,
                                                const WallpaperCanvasLayout& grid) {
    const TexturePtr& glow = ForestSceneGlowTextures::radialGlow();
    if (!glow) return;
    auto mask = ShapeNode::make(Textures::islandTopFacePath(grid.gridColumns, grid.gridRows, metrics));
    mask->setFillColor(Color::white());
    mask->setStrokeColor(Color::clear());
    auto crop = CropNode::make(mask);
    crop->setName("terrain-macro-variation");
    // Slightly above the tile but below the pond, which sits at 0.05, so the zones shade the grass
    // and not the water.
    crop->setZPosition(zPosition + tile.zOffset + 0.018);
    const CanvasRect& frame = metrics.mapFrame;
    for (const ForestWallpaperTerrainLightZone& zone : ForestWallpaperTerrainLightZone::zones()) {
        // As strong as it takes to move the grass's own colour by the zone's luminance change.
        double strength = Textures::luminanceMatchedMix(ForestSceneColors::terrainReference(), zone.overlayColor,
                                                        zone.targetLuminanceDelta);
        // The round glow is stretched to the zone's share of the frame: on a 1000 by 500 frame, a
        // zone of 0.78 by 0.56 becomes 780 by 280.
        auto sprite = SpriteNode::make(glow, {zone.size.width * frame.width, zone.size.height * frame.height});
        sprite->setName("terrain-macro-zone");
        sprite->setPosition(metrics.mapPoint({zone.center.x, zone.center.y}));
        sprite->setColor(zone.overlayColor);
        sprite->setColorBlendFactor(1);
        sprite->setAlpha(opacity * strength);
        auto& data = sprite->userData();
        data.insert_or_assign("id", zone.id);
        data.insert_or_assign("centerX", zone.center.x);
        data.insert_or_assign("centerY", zone.center.y);
        data.insert_or_assign("widthFraction", zone.size.width);
        data.insert_or_assign("heightFraction", zone.size.height);
        data.insert_or_assign("targetLuminanceDelta", zone.targetLuminanceDelta);
        crop->addChild(sprite);
    }
    addChild(crop);
}

void ForestWallpaperScene::addPondSurface(const ForestTerrainBlueprint& blueprint, const ForestThemeTile& tile,
                                          double opacity, double zPosition,
                                          const ForestWallpaperRendererMetrics& metrics) {
    TexturePtr texture = Textures::assetTexture(pondAssetPath, FilteringMode::linear);
    if (!texture) return;
    // The picture is half as wide again as the blueprint's pond and keeps a 4:3 shape. A frame
    // 1000 wide and a fraction of 0.2 give 300 by 225.
    double width = metrics.mapFrame.width * blueprint.pondWidthFraction * 1.5;
    auto pond = SpriteNode::make(texture, {width, 0.75 * width});
    pond->setName("pond-surface");
    // The blueprint's pond centre falls on a point above the picture's middle, so more of the
    // picture lies below that centre than above it.
    pond->setAnchorPoint({0.5, 0.6});
    pond->setPosition(metrics.surfacePoint(blueprint.pondCenter));
    pond->setAlpha(opacity * tile.opacity);
    pond->setZPosition(zPosition + tile.zOffset + 0.05);
    pond->userData().insert_or_assign("assetPath", pondAssetPath);
    // Violet water under the Halloween twilight.
    if (usesHalloweenProps_) {
        pond->setColor(color("#7A6FB0"));
        pond->setColorBlendFactor(0.55);
    }
    addChild(pond);
}

} // namespace orvane

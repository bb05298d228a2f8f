// What lies on the island's surface between the terrain tiles and the trees: the winding path
// with its worn bands, stones and grass, the pond's props, the theme's detail sprites, and for
// layouts without a terrain blueprint their painted clearing, water and path or a path image.

#include "wallpaper/scene/ForestWallpaperScene.h"

#include "platform/scene/CropNode.h"
#include "platform/scene/ShapeNode.h"
#include "wallpaper/scene/ForestSceneColors.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane {

using platform::scene::Color;
using platform::scene::CropNode;
using platform::scene::FilteringMode;
using platform::scene::LineCap;
using platform::scene::LineJoin;
using platform::scene::Node;
using platform::scene::Path;
using platform::scene::Point;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::SpriteNodePtr;
using platform::scene::TexturePtr;

namespace {

// Three roughened ribbons over the path: a grassy shoulder, the trodden core and its wear line.
struct PathBand {
    const char* name;
    // Passed to pathRibbonPath with the line; the bands use three different values.
    std::int64_t seed;
    // The product is used as a half width, so the shoulder's 0.098 covers about a fifth of the
    // path width from side to side.
    double widthShare;     // of the path width
    // In scene units, and takes over on small maps: the shoulder reaches its floor below a path
    // width of about 10.2, the wear line already below about 18.5.
    double minimumHalfWidth;
    const char* colorHex;
    double alpha;          // times the layer's opacity
    // Rises as the bands get narrower, so the core lies on the shoulder and the wear line on the
    // core. These values must stay below the 0.004 at which the dressing starts.
    double z;              // inside the path's clip
};
constexpr std::array<PathBand, 3> pathBands{{
    {"modular-path-shoulder", 41, 0.098, 1, "#8F8B50", 0.14, 0},
    {"modular-path-core", 83, 0.054, 0.75, "#746344", 0.39, 0.001},
    {"modular-path-wear", 137, 0.027, 0.5, "#5F543E", 0.16, 0.0015},
}};

// Small grass and stones along the path, alternating sides.
struct PathDressing {
    // Counted in line segments and not in distance, so a long segment spreads its items further
    // apart than a short one.
    double along;  // share of the line's points
    double side;   // −1 right of the direction of travel, +1 left
    const char* assetPath;
    double widthShare;  // of the path width
    double alphaShare;  // of the layer's opacity
};
constexpr std::array<PathDressing, 7> pathDressing{{
    {0.14, -1, "assets/focus-forest-cozy-v2/environment/grass/grass-02.png", 0.18, 0.68},
    {0.27, +1, "assets/focus-forest-cozy-v2/environment/stones/stone-02.png", 0.13, 0.64},
    {0.39, -1, "assets/focus-forest-cozy-v2/environment/grass/grass-04.png", 0.15, 0.62},
    {0.53, +1, "assets/focus-forest-cozy-v2/environment/grass/grass-01.png", 0.17, 0.66},
    {0.65, -1, "assets/focus-forest-cozy-v2/environment/stones/stone-04.png", 0.12, 0.60},
    {0.77, +1, "assets/focus-forest-cozy-v2/environment/grass/grass-03.png", 0.14, 0.62},
    {0.89, -1, "assets/focus-forest-cozy-v2/environment/stones/stone-01.png", 0.11, 0.56},
}};

// `from` moved `distance` points further away from `towards`.
Point extended(Point from, Point towards, double distance) {
    double dx = from.x - towards.x, dy = from.y - towards.y;
    // The floor avoids dividing by zero. If both points coincide, the differences are 0 and the
    // point comes back unmoved. Otherwise (10, 0) extended from (4, 0) by 8 becomes (18, 0).
    double length = std::max(std::hypot(dx, dy), 0.001);
    return {from.x + dx / length * distance, from.y + dy / length * distance};
}

} // namespace

// MARK: layouts without a blueprint

void ForestWallpaperScene::addSurfaceFeatures(const std::vector<ForestSurfaceFeature>& features,
                                              const ForestWallpaperRendererMetrics& metrics) {
    double width = metrics.mapFrame.width;
    for (const ForestSurfaceFeature& feature : features) {
        Color colour = color(feature.colorHex).withAlpha(feature.opacity);
        // A path is an open line with a stroke; the other kinds are closed areas with a fill, so
        // the two branches share just the colour.
        if (feature.kind == ForestSurfaceFeatureKind::path) {
            // A path without points has no line to build and is skipped.
            if (feature.points.empty()) continue;
            std::vector<Point> line;
            for (const ForestThemePoint& p : feature.points) line.push_back(metrics.surfacePoint(p));
            auto path = ShapeNode::make(Path::polygon(line, false));
            path->setName("forest-path");
            path->setFillColor(Color::clear());
            path->setStrokeColor(colour);
            // However thin the layout paints it, a path stays visible.
            path->setLineWidth(std::max(feature.width * width, 2.0));
            path->setLineCap(LineCap::round);
            path->setLineJoin(LineJoin::round);
            path->setZPosition(16);
            addChild(path);
            continue;
        }
        bool water = feature.kind == ForestSurfaceFeatureKind::water;
        auto shape = ShapeNode::make(metrics.surfacePath(feature.points));
        shape->setName(water ? "forest-water" : "forest-clearing");
        shape->setFillColor(colour);
        // Water gets a faint white rim to set it off from the ground, while a clearing blends in
        // without an edge.
        shape->setStrokeColor(water ? Color::white().withAlpha(0.12) : Color::clear());
        shape->setLineWidth(water ? 1.5 : 0);
        // Fixed depths make the stacking independent of the order in the list: clearings at 15,
        // water at 15.5, paths at 16.
        shape->setZPosition(water ? 15.5 : 15);
        addChild(shape);
    }
}

void ForestWallpaperScene::addPathArt(const std::string& assetPath, const ForestWallpaperRendererMetrics& metrics,
                                      const WallpaperBackgroundPalette& palette) {
    // Without a path, or if the texture cannot be had, the scene is left unchanged.
    if (assetPath.empty()) return;
    TexturePtr texture = ForestWallpaperTextures::assetTexture(assetPath, FilteringMode::linear);
    if (!texture) return;
    double w = metrics.mapFrame.width;
    // Fills the map's width and keeps the picture's proportions: a 2000 by 1000 texture on a map
    // 800 wide becomes 800 by 400. The floor of 1 guards against a texture of no width.
    auto art = SpriteNode::make(texture, {w, w * texture->size().height / std::max(texture->size().width, 1.0)});
    art->setName("forest-path");
    // Anchored at the top centre, so the picture hangs down from the map's upper edge whatever its
    // height.
    art->setAnchorPoint({0.5, 1});
    // The map frame measures y downwards from the top and the scene upwards from the bottom. In a
    // scene 900 high, a frame y of 100 becomes 800.
    art->setPosition({metrics.mapFrame.x + 0.5 * w, size().height - metrics.mapFrame.y});
    art->setAlpha(0.88);
    art->setZPosition(16);
    art->setColor(ForestSceneColors::glow(palette));
    art->setColorBlendFactor(0.3 * palette.tintOpacity);
    art->userData().insert_or_assign("assetPath", assetPath);
    addChild(art);
}

// MARK: the modular path

void ForestWallpaperScene::addModularPath(const ForestTerrainBlueprint& blueprint, const ForestThemeTile& tile,
                                          const ForestWallpaperRendererMetrics& metrics, std::int64_t columns,
                                          std::int64_t rows, double opacity, double zPosition) {
    // Two points are the least that gives each end a neighbour to be extended away from.
    if (blueprint.pathPoints.size() < 2) return;
    IsometricTerrainGridGeometry grid{columns, rows};
    std::vector<Point> line;
    line.reserve(blueprint.pathPoints.size());
    // Unclamped: the path runs to the island's edge, where the clip cuts it.
    for (const ForestThemePoint& p : blueprint.pathPoints) line.push_back(metrics.mapPoint(grid.diamondPoint(p.x, p.y)));

    double n = double(std::max<std::int64_t>(columns, 1)) + double(std::max<std::int64_t>(rows, 1));
    // An isometric island of columns by rows is half their sum in tiles wide. A map 1000 wide with
    // 10 by 10 tiles gives 2000 / 20, a cell of 100. The lower bounds of 1 above keep the divisor
    // from being zero.
    double cell = 2 * metrics.mapFrame.width / n;
    // Both ends are pushed outwards by half a cell, at least 8, so that a path ending at the rim
    // is finished by the clip's edge and not by the ribbon's own end.
    double reach = std::max(cell * 0.5, 8.0);
    Point first = extended(line[0], line[1], reach);
    Point last = extended(line[line.size() - 1], line[line.size() - 2], reach);
    line.front() = first;
    line.back() = last;
    double pathWidth = cell * blueprint.pathWidthScale;

    // The white shape is not drawn as such: its filled area decides which parts of the clip's
    // children show. It needs an opaque fill and no stroke that would widen it.
    auto mask = ShapeNode::make(ForestWallpaperTextures::islandTopFacePath(columns, rows, metrics));
    mask->setFillColor(Color::white());
    mask->setStrokeColor(Color::clear());
    auto clip = CropNode::make(mask);
    clip->setName("modular-path-clip");
    // Lifts the path just above the tiles' own offset. The z values of bands, details and dressing
    // are relative to this node.
    clip->setZPosition(zPosition + tile.zOffset + 0.045);
    addChild(clip);

    // For a path width of 100 the half widths are 9.8, 5.4 and 2.7. The layer's opacity scales the
    // alphas, so the bands fade together.
    for (const PathBand& band : pathBands) {
        auto ribbon = ShapeNode::make(ForestWallpaperTextures::pathRibbonPath(
            line, band.seed, std::max(band.widthShare * pathWidth, band.minimumHalfWidth)));
        ribbon->setName(band.name);
        ribbon->setFillColor(color(band.colorHex).withAlpha(band.alpha * opacity));
        ribbon->setStrokeColor(Color::clear());
        ribbon->setLineWidth(0);
        ribbon->setZPosition(band.z);
        clip->addChild(ribbon);
    }
    // Details and dressing go into the same clip as the ribbons, so nothing along the path sticks
    // out past the island. They also receive the extended line, so their positions count from its
    // moved ends.
    ForestWallpaperTextures::addPathDetails(*clip, line, pathWidth, opacity);
    addPathDressing(*clip, line, pathWidth, opacity);
}

// Walks the fixed table, finds each row's place on the line by interpolation and moves it sideways
// off the centre.
void ForestWallpaperScene::addPathDressing(Node& clip, const std::vector<Point>& points, double pathWidth,
                                           double opacity) {
    std::size_t m = points.size();
    if (m < 2) return;
    for (std::size_t i = 0; i < pathDressing.size(); ++i) {
        const PathDressing& row = pathDressing[i];
        double q = row.along * double(m - 1);
        // For 5 points and a share of 0.27, q is 1.08: segment 1, 8 percent along. The cap keeps k
        // + 1 a valid index even for a share of exactly 1, which would land on the end of the last
        // segment.
        std::size_t k = std::min(m - 2, std::size_t(std::floor(q)));
        double f = q - double(k);
        Point a = points[k], b = points[k + 1];
        double dx = b.x - a.x, dy = b.y - a.y;
        double length = std::max(std::hypot(dx, dy), 0.001);
        // At a path width of 100 this is 8.2, between the core's half width of 5.4 and the
        // shoulder's 9.8, so the items stand on the grassy shoulder beside the trodden part.
        double offset = row.side * pathWidth * 0.082;
        // The direction turned a quarter to the left is (-dy, dx). Travelling right, a side of +1
        // therefore moves the item up and -1 moves it down.
        Point at{a.x + dx * f - dy / length * offset, a.y + dy * f + dx / length * offset};

        SpriteNodePtr sprite = makeAssetSprite(row.assetPath, "modular-path-dressing", pathWidth * row.widthShare, true);
        if (!sprite) continue;
        sprite->setPosition(at);
        sprite->setAlpha(opacity * row.alphaShare);
        // Starts above the ribbons, and the tiny step per row gives overlapping items a fixed
        // order instead of equal depths.
        sprite->setZPosition(0.004 + double(i) * 0.00001);
        clip.addChild(sprite);
    }
}

// MARK: pond and details

void ForestWallpaperScene::addPondDecorations(const ForestTerrainBlueprint& blueprint,
                                              const ForestWallpaperRendererMetrics& metrics, std::int64_t columns,
                                              std::int64_t rows, const WallpaperBackgroundPalette& palette) {
    const ForestThemeEnvironment& shadows = ForestThemeEnvironment::defaultEnvironment();
    for (const ForestPondDecoration& decoration : blueprint.pondDecorations(columns, rows)) {
        Point at = metrics.surfacePoint({decoration.x, decoration.y});
        double width = metrics.referenceForestWidth * decoration.widthScale;
        // The same formula as for standing objects on land, with base 30 and a step of one
        // millionth written out. Both must change together, or pond props and trees would no
        // longer sort correctly against one another.
        double z = 30 + decoration.x + decoration.y + double(decoration.depthPriority) * 0.000001;
        // The object shadow lies at z - 0.002 and the lily pad's at z - 0.001, so both stay
        // directly beneath the prop.
        if (decoration.castsShadow) makeObjectShadow(shadows, at, 0.78 * width, z - 0.002);
        // Decided by the text of the asset path: a pad whose file name lacks this part gets no
        // such shadow.
        if (decoration.assetPath.find("lily-pad") != std::string::npos) addLilyPadShadow(at, width, z - 0.001);
        // Props standing in the water keep their foot on the point; floating ones are centred.
        SpriteNodePtr sprite = makeAssetSprite(
            decoration.assetPath, decoration.anchorsToFootprint ? "pond-decoration" : "pond-water-decoration", width);
        if (!sprite) continue;
        sprite->setPosition(at);
        sprite->setZPosition(z);
        sprite->setColor(ForestSceneColors::glow(palette));
        sprite->setColorBlendFactor(0.45 * palette.tintOpacity);
        addChild(sprite);
    }
}

// The layers bring their own depth and opacity, so their stacking is set by the theme and not by
// their order here.
void ForestWallpaperScene::addSurfaceDetails(const std::vector<ForestThemeSpriteLayer>& layers,
                                             const ForestWallpaperRendererMetrics& metrics) {
    for (const ForestThemeSpriteLayer& layer : layers) {
        // The width is a share of the map's width in either coordinate space: 0.1 on a map 800
        // wide gives 80.
        SpriteNodePtr sprite = makeAssetSprite(layer.assetPath, "surface-detail", layer.width * metrics.mapFrame.width);
        if (!sprite) continue;
        // Surface coordinates follow the island's diamond; other layers are placed directly on the
        // map.
        sprite->setPosition(layer.coordinateSpace == ForestThemeCoordinateSpace::surface
                                ? metrics.surfacePoint({layer.x, layer.y})
                                : metrics.mapPoint({layer.x, layer.y}));
        sprite->setAlpha(layer.opacity);
        sprite->setZPosition(layer.zPosition);
        addChild(sprite);
    }
}

} // namespace orvane

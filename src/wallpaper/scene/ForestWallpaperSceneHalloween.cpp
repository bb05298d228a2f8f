// Two optional parts of the landscape: the Halloween atmosphere (mist and a moon in place of the
// sun rays, autumn leaves, a scarecrow and glowing lantern posts on the island), and the
// placement map painted over the island, one coloured diamond per cell.

#include "wallpaper/scene/ForestWallpaperScene.h"

#include "platform/scene/ShapeNode.h"
#include "wallpaper/scene/ForestSceneColors.h"
#include "wallpaper/scene/ForestSceneGlowTextures.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"
#include "world/dressing/HalloweenDecorations.h"

#include <array>

namespace orvane {

using platform::scene::BlendMode;
using platform::scene::Color;
using platform::scene::FilteringMode;
using platform::scene::Point;
using platform::scene::Rect;
using platform::scene::ShapeNode;
using platform::scene::Size;
using platform::scene::SpriteNode;
using platform::scene::SpriteNodePtr;
using platform::scene::TexturePtr;

namespace {

struct MistBank {
    // Widths above 1 are allowed: the third bank is 1.10 scene widths wide, so its soft ends run
    // past the scene's edge.
    double x, y, width, height;  // fractions of the scene
};
constexpr std::array<MistBank, 3> mistBanks{{
    {0.22, 0.65, 0.85, 0.24},
    {0.78, 0.44, 0.90, 0.21},
    {0.39, 0.15, 1.10, 0.18},
}};

// The "focus-forest-cozy-v2" part of these paths matters: makeAssetSprite looks for it to pick
// linear filtering, and art outside that folder would be drawn crisp as pixel art.
const char* const moonAssetPath = "assets/focus-forest-cozy-v2/environment/halloween/moon.png";
const char* const leavesAssetPath = "assets/focus-forest-cozy-v2/environment/halloween/autumn-leaves.png";
const char* const scarecrowAssetPath = "assets/focus-forest-cozy-v2/environment/halloween/scarecrow.png";
const char* const lanternPostAssetPath = "assets/focus-forest-cozy-v2/environment/halloween/lantern-post.png";

// A soft light of the shared dot texture; none when not even that can be had.
SpriteNodePtr softLight(const char* name, Point at, Size size, Color colour, double alpha, double z,
                        BlendMode blend = BlendMode::add) {
    const TexturePtr& dot = ForestSceneGlowTextures::softDot();
    if (!dot) return nullptr;
    auto light = SpriteNode::make(dot, size);
    light->setName(name);
    light->setPosition(at);
    light->setColor(colour);
    // At 1 the tint applies in full, so the one shared dot can serve the mist, the moon's halos
    // and the lanterns in different colours.
    light->setColorBlendFactor(1);
    light->setAlpha(alpha);
    light->setBlendMode(blend);
    light->setZPosition(z);
    return light;
}

struct OverlayStyle {
    // Points at a string literal, so copies of a style never own or free it.
    const char* name;
    Color color;
};

OverlayStyle overlayStyle(ForestPlacementSurfaceKind kind) {
    switch (kind) {
    case ForestPlacementSurfaceKind::growable: return {"growable", {0.20, 0.92, 0.36, 0.24}};
    case ForestPlacementSurfaceKind::decorationOnly: return {"decorationOnly", {0.62, 0.92, 0.30, 0.25}};
    case ForestPlacementSurfaceKind::path: return {"path", {0.62, 0.31, 0.12, 0.42}};
    case ForestPlacementSurfaceKind::water: return {"water", {0.08, 0.56, 0.95, 0.42}};
    case ForestPlacementSurfaceKind::clearing: return {"clearing", {1.00, 0.76, 0.14, 0.36}};
    // Leaves the switch for the return below it, which also gives a value outside the listed kinds
    // a defined result.
    case ForestPlacementSurfaceKind::landmark: break;
    }
    return {"landmark", {0.95, 0.16, 0.20, 0.46}};
}

} // namespace

// MARK: the sky

void ForestWallpaperScene::addHalloweenMist() {
    Size scene = size();
    for (const MistBank& bank : mistBanks)
        if (auto mist = softLight("halloween-mist", {bank.x * scene.width, bank.y * scene.height},
                                  {bank.width * scene.width, bank.height * scene.height}, color("#9693B5"), 0.1, 0.8,
                                  BlendMode::alpha))
            addChild(mist);
}

// Sized from the shorter side of the scene. In a scene of 1600 by 1000, d is 100: the halos are
// 700 and 300 across and the disc 100. Both halos add their light at the same z, so the overlap
// brightens towards the disc, which lies just above them at 0.31.
void ForestWallpaperScene::addHalloweenMoon(Point center) {
    double d = 0.1 * std::min(size().width, size().height);
    for (auto [across, alpha] : {std::pair{7.0, 0.16}, std::pair{3.0, 0.32}})
        if (auto halo = softLight("halloween-moon", center, {across * d, across * d}, color("#F4E7C6"), alpha, 0.3))
            addChild(halo);
    TexturePtr texture = ForestWallpaperTextures::assetTexture(moonAssetPath, FilteringMode::linear);
    // The halos are already in the scene by now, so without the art the moon remains as a glow
    // with no disc.
    if (!texture) return;
    auto disc = SpriteNode::make(texture, {d, d});
    disc->setName("halloween-moon");
    disc->setPosition(center);
    disc->setZPosition(0.31);
    disc->userData().insert_or_assign("assetPath", std::string(moonAssetPath));
    addChild(disc);
}

// MARK: the island

void ForestWallpaperScene::addHalloweenProps(const WallpaperRenderState& state,
                                             const ForestWallpaperRendererMetrics& metrics,
                                             const WallpaperCanvasLayout& grid) {
    WallpaperBackgroundPalette twilight = backgroundPalette(state.theme, state.isFocusActive, true);
    Color glow = ForestSceneColors::glow(twilight);
    double reference = metrics.referenceForestWidth;

    std::vector<ForestThemePoint> scatter =
        HalloweenDecorations::scatterPoints(state.forestLayoutID, grid.gridColumns, grid.gridRows);
    // With a reference width of 1000 the widths run 45, 52, 59, 66 and then repeat. Since
    // mirroring follows even indices, the first and third sizes are the mirrored ones.
    for (std::size_t i = 0; i < scatter.size(); ++i) {
        // Four sizes in turn, every other one mirrored, so the leaves do not look stamped.
        SpriteNodePtr leaves = makeAssetSprite(leavesAssetPath, "halloween-leaves", reference * (0.045 + 0.007 * double(i % 4)));
        if (!leaves) continue;
        leaves->setPosition(metrics.surfacePoint(scatter[i]));
        leaves->setAlpha(0.78);
        // Below the lanterns' ground light at 18.3 and well below the props, which start from a
        // base of 30.
        leaves->setZPosition(18.2);
        leaves->setColor(glow);
        leaves->setColorBlendFactor(0.18);
        if (i % 2 == 0) leaves->setXScale(-1);
        addChild(leaves);
    }

    const ForestThemeEnvironment& shadows = ForestThemeEnvironment::defaultEnvironment();
    for (const HalloweenDecorations::LandmarkPlacement& placement :
         HalloweenDecorations::landmarkPlacements(state.forestLayoutID, grid.gridColumns, grid.gridRows)) {
        bool lantern = placement.kind == HalloweenDecorations::LandmarkKind::lanternPost;
        double b = reference * (lantern ? 0.021 : 0.046);
        Point at = metrics.surfacePoint(placement.point);
        // A larger x + y stands in front, the same ordering worldDepth uses. For a point at (0.3,
        // 0.5) the prop gets 30.8, its shadow 30.798 and a lantern's lamp 30.801, so the three
        // stay together in the stack.
        double z = 30 + placement.point.x + placement.point.y;
        // A wide, flat pool of light on the ground: for b = 21 it measures 147 by 65.1.
        if (lantern)
            if (auto ground = softLight("halloween-glow", at, {7 * b, 3.1 * b}, color("#E8A85A"), 0.3, 18.3))
                addChild(ground);
        // The call adds the shadow to the scene itself, so the returned node is not needed here.
        makeObjectShadow(shadows, at, (lantern ? 0.6 : 0.9) * b, z - 0.002);

        // The name is functional: "halloween-landmark" is among the footprint-anchored names,
        // which puts the art's foot rather than its middle on the point.
        SpriteNodePtr prop = makeAssetSprite(lantern ? lanternPostAssetPath : scarecrowAssetPath, "halloween-landmark", b);
        if (!prop) continue;
        prop->setPosition(at);
        prop->setZPosition(z);
        prop->setColor(glow);
        prop->setColorBlendFactor(0.1);
        addChild(prop);
        if (!lantern) continue;
        // The lamp sits near the top right of the post's art, wherever its foot anchors it.
        Rect frame = prop->frame();
        // The frame is read after the prop is positioned, because the lamp's place is a fraction
        // of where the art ends up. The offset of 0.001 draws it over its own post.
        if (auto lamp = softLight("halloween-glow",
                                  {frame.minX() + 0.755 * frame.width(), frame.minY() + 0.49 * frame.height()},
                                  {2.2 * b, 2.2 * b}, color("#F2B864"), 0.55, z + 0.001))
            addChild(lamp);
    }
}

// MARK: the placement map

void ForestWallpaperScene::addPlacementMapOverlay(const ForestPlacementMap& map,
                                                  const ForestWallpaperRendererMetrics& metrics) {
    // An empty map has no cells to draw, and leaving here also keeps the divisions by n below from
    // dividing by zero.
    double n = double(map.columns + map.rows);
    if (!(n > 0)) return;
    for (std::int64_t j = 0; j < map.rows; ++j) {
        for (std::int64_t i = 0; i < map.columns; ++i) {
            OverlayStyle style = overlayStyle(map.surfaceKind(i, j));
            // Cells with the same i - j share an x. On a 4 by 4 map n is 8: cell (0, 0) has its
            // top at x = 0.5, cell (3, 0) at 0.875 with its right corner at 1, and cell (0, 3) at
            // 0.125 with its left corner at 0.
            ForestThemePoint top{double(i - j) / n + 0.5, double(i + j) / (n + 1)};
            auto cell = ShapeNode::make(metrics.mapPath({top,
                                                         {top.x + 1 / n, top.y + 1 / (2 * n)},
                                                         {top.x, top.y + 1 / n},
                                                         {top.x - 1 / n, top.y + 1 / (2 * n)}}));
            cell->setName("placement-map");
            cell->setFillColor(style.color);
            cell->setStrokeColor(Color::white().withAlpha(0.2));
            cell->setLineWidth(0.5);
            // Above the leaves, lights and props of this pass, so they cannot hide a cell's
            // colour.
            cell->setZPosition(95);
            cell->userData().insert_or_assign("surfaceKind", style.name);
            addChild(cell);
        }
    }
}

} // namespace orvane

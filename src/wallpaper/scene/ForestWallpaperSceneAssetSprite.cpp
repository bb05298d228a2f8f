#include "wallpaper/scene/ForestWallpaperScene.h"

#include "wallpaper/textures/ForestWallpaperTextures.h"
#include "world/dressing/HalloweenDecorations.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvane {

using platform::scene::FilteringMode;
using platform::scene::Point;
using platform::scene::SpriteNode;
using platform::scene::SpriteNodePtr;
using platform::scene::TexturePtr;

namespace {

// Sprites of things that stand on the ground: their art's foot is placed on the point.
constexpr std::array<std::string_view, 5> footprintAnchoredNames{"world-tree", "preview-tree", "halloween-landmark",
                                                                 "surface-detail", "pond-decoration"};

// Where a foot lies when the art tells nothing: a sixth of the way up.
constexpr Point defaultFootprintAnchor{0.5, 1.0 / 6};

} // namespace

SpriteNodePtr ForestWallpaperScene::makeAssetSprite(const std::string& assetPath, const std::string& name,
                                                    double width) const {
    bool footprintAnchored =
        std::find(footprintAnchoredNames.begin(), footprintAnchoredNames.end(), name) != footprintAnchoredNames.end();
    return makeAssetSprite(assetPath, name, width, footprintAnchored);
}

SpriteNodePtr ForestWallpaperScene::makeAssetSprite(const std::string& assetPath, const std::string& name, double width,
                                                    bool footprintAnchored) const {
    std::string path = usesHalloweenProps_ ? HalloweenDecorations::substitutedAssetPath(assetPath) : assetPath;
    bool mapLayer = name == "map-layer";
    // The cozy art is painted smooth; anything else is pixel art and stays crisp.
    FilteringMode filtering =
        path.find("focus-forest-cozy-v2") != std::string::npos ? FilteringMode::linear : FilteringMode::nearest;
    TexturePtr texture = mapLayer ? ForestWallpaperTextures::terrainSurfaceTexture(path)
                                  : ForestWallpaperTextures::assetTexture(path, filtering, footprintAnchored);
    if (!texture) return nullptr;

    platform::scene::Size art = texture->size();
    double aspect = std::max(art.width >= 1 ? art.height / art.width : art.height, 0.01);
    Point anchor{0.5, 0.5};
    if (mapLayer) anchor = {0.5, 1};
    else if (footprintAnchored) anchor = ForestWallpaperTextures::footprintAnchor(path).value_or(defaultFootprintAnchor);
    // Neighbouring tiles overlap by a point, so no seam shows between them.
    double w = mapLayer ? width + 1 : width;

    auto sprite = SpriteNode::make(texture, {w, w * aspect});
    sprite->setName(name);
    sprite->setAnchorPoint(anchor);
    sprite->setBlendMode(platform::scene::BlendMode::alpha);
    sprite->userData().insert_or_assign("assetPath", path);
    return sprite;
}

} // namespace orvane

#include "wallpaper/scene/ForestWallpaperScene.h"

namespace orvane {

// The world objects are not drawn yet: no tree, no preview, no slot.
std::optional<std::string> ForestWallpaperScene::renderWorldObjects(const WallpaperRenderState&, const Landscape&,
                                                                    const WallpaperBackgroundPalette&) {
    return std::nullopt;
}

} // namespace orvane

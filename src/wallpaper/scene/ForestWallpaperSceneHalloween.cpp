#include "wallpaper/scene/ForestWallpaperScene.h"

namespace orvane {

// The Halloween atmosphere and the placement-map overlay are not drawn yet.

void ForestWallpaperScene::addHalloweenMist() {}

void ForestWallpaperScene::addHalloweenMoon(platform::scene::Point) {}

void ForestWallpaperScene::addHalloweenProps(const WallpaperRenderState&, const ForestWallpaperRendererMetrics&,
                                             const WallpaperCanvasLayout&) {}

void ForestWallpaperScene::addPlacementMapOverlay(const ForestPlacementMap&, const ForestWallpaperRendererMetrics&) {}

} // namespace orvane

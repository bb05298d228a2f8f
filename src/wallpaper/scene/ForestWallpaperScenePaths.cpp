#include "wallpaper/scene/ForestWallpaperScene.h"

namespace orvane {

// Paths, water and the surface details are not drawn yet: the island shows its terrain alone.

void ForestWallpaperScene::addSurfaceFeatures(const std::vector<ForestSurfaceFeature>&,
                                              const ForestWallpaperRendererMetrics&) {}

void ForestWallpaperScene::addPathArt(const std::string&, const ForestWallpaperRendererMetrics&,
                                      const WallpaperBackgroundPalette&) {}

void ForestWallpaperScene::addModularPath(const ForestTerrainBlueprint&, const ForestThemeTile&,
                                          const ForestWallpaperRendererMetrics&, std::int64_t, std::int64_t, double,
                                          double) {}

void ForestWallpaperScene::addPondDecorations(const ForestTerrainBlueprint&, const ForestWallpaperRendererMetrics&,
                                              std::int64_t, std::int64_t, const WallpaperBackgroundPalette&) {}

void ForestWallpaperScene::addSurfaceDetails(const std::vector<ForestThemeSpriteLayer>&,
                                             const ForestWallpaperRendererMetrics&) {}

} // namespace orvane

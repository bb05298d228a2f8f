#include "wallpaper/scene/ForestWallpaperScene.h"

#include "world/dressing/ForestEnvironmentCatalog.h"

namespace orvane {

// The landscape layers are not drawn yet: the build records what it was built for, with the
// metrics of the override's slots (or none), and adds no node.
ForestWallpaperScene::Landscape ForestWallpaperScene::buildLandscape(const WallpaperRenderState& state,
                                                                     const LandscapeKey& key,
                                                                     const WallpaperBackgroundPalette&) {
    ++landscapeRenderCount_;
    usesHalloweenProps_ = key.halloweenDecorationsEnabled;
    std::vector<ForestSpawnPoint> slots = state.treeSlotsOverride.value_or(std::vector<ForestSpawnPoint>{});
    Landscape landscape{key, ForestWallpaperRendererMetrics::make(key.size, state, slots), slots,
                        ForestEnvironmentCatalog::environment(state.forestLayoutID), children().size()};
    return landscape;
}

} // namespace orvane

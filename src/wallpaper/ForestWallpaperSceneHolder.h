#pragma once

// Keeps one forest scene for as long as the view showing it keeps its identity, across its
// appearances. It tells nobody about anything, so it never makes its view build again.

#include "wallpaper/scene/ForestWallpaperScene.h"

namespace orvane {

struct ForestWallpaperSceneHolder {
    // A new scene of 1440 × 900 points.
    explicit ForestWallpaperSceneHolder(platform::RunLoop& loop)
        : scene(ForestWallpaperScene::make({1440, 900}, loop)) {}

    std::shared_ptr<ForestWallpaperScene> scene;
};

} // namespace orvane

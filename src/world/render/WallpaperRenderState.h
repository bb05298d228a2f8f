#pragma once

// Everything one frame of the forest wallpaper depends on, as a plain value. The renderer compares
// each new state with the one it drew last and skips drawing when they are equal, so every field
// that changes the picture must be here, and equality is exact (an absent inset differs from 0.04
// although both draw alike).

#include "model/settings/WallpaperSettings.h"
#include "model/world/WorldObject.h"
#include "world/layout/ForestSpawnPoint.h"
#include "world/render/WallpaperCanvasLayout.h"
#include "world/render/WallpaperCompletionEffect.h"
#include "world/render/WallpaperTreePreview.h"
#include "world/theme/ForestTheme.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct WallpaperRenderState {
    std::vector<WorldObject> objects; // the forest on screen, in planting order
    std::optional<WallpaperTreePreview> preview;
    std::optional<WallpaperCompletionEffect> completionEffect; // only while its object is in `objects`
    bool isRenderingThrottled = false;
    WallpaperSettings wallpaperSettings;
    bool systemReduceMotionEnabled = false;
    ForestTheme theme;
    WallpaperCanvasLayout canvasLayout; // a display's saved layout replaces it unless forced
    std::int64_t forestIndex = 0;
    std::string forestLayoutID; // an unknown id draws the catalog's first template
    std::int64_t forestTreeCount = 0;
    bool isFocusActive = false; // running or paused
    bool showsPlacementMap = false;
    std::optional<std::vector<ForestSpawnPoint>> treeSlotsOverride;
    std::optional<double> treeEdgeInsetOverride; // the renderer's own is 0.04
    bool forcesStandardCanvasLayout = false;

    bool operator==(const WallpaperRenderState&) const = default;
};

} // namespace orvane

/*
 * Builds the table of light zones on the first call and gives every caller the same one, with
 * sizes and centres independent of any scene.
 */
#include "wallpaper/scene/ForestWallpaperTerrainLightZone.h"

#include "wallpaper/scene/ForestWallpaperScene.h"

namespace orvane {

const std::vector<ForestWallpaperTerrainLightZone>& ForestWallpaperTerrainLightZone::zones() {
    // Zones may reach past the island: the first spans x from 0.3 - 0.39 = -0.09 to 0.69.
    static const std::vector<ForestWallpaperTerrainLightZone> table = {
        {"upper-left-light", {0.3, 0.29}, {0.78, 0.56}, ForestWallpaperScene::color("#E4E8D3"), 0.045},
        {"center-transition", {0.58, 0.45}, {0.88, 0.6}, ForestWallpaperScene::color("#D7DDC3"), 0.015},
        {"lower-right-shade", {0.72, 0.7}, {0.84, 0.58}, ForestWallpaperScene::color("#20271F"), -0.05},
    };
    return table;
}

} // namespace orvane

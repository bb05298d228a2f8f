/*
 * Derives one landscape's measurements from the scene size, render state and tree slots, then uses
 * them to project points. make() normalises the layout first, since the island frame, grid and
 * scales all follow from it. Both path builders convert point by point: map points go straight
 * through the island frame, while surface points pass through the grid's diamond first.
 */
#include "wallpaper/scene/ForestWallpaperRendererMetrics.h"

#include <algorithm>
#include <cmath>

namespace orvane {

ForestWallpaperRendererMetrics ForestWallpaperRendererMetrics::make(platform::scene::Size sceneSize,
                                                                    const WallpaperRenderState& state,
                                                                    std::vector<ForestSpawnPoint> slots) {
    double width = sceneSize.width, height = sceneSize.height;
    // The placement cache key is taken from the layout normalised once; the island is laid out
    // from that result normalised again for the same size.
    WallpaperCanvasLayout layout = state.canvasLayout.normalized(width, height).normalized(width, height);

    ForestWallpaperRendererMetrics m;
    m.sceneSize = sceneSize;
    // Both sides are raised to at least 1, so an empty scene gives a ratio of 1 instead of a
    // division by zero.
    m.mapVariant = state.theme.mapVariant(std::max(width, 1.0) / std::max(height, 1.0));
    m.mapFrame = layout.islandFrame(width, height);
    m.spriteScale = m.mapFrame.width / 980;
    m.detailScale = m.spriteScale * 1.65;
    double columns = static_cast<double>(std::max<std::int64_t>(layout.gridColumns, 1));
    // On an island 980 wide, 24 columns give 490, while 12 or fewer give the full 980.
    m.referenceForestWidth = std::min(m.mapFrame.width * 12 / columns, m.mapFrame.width);
    m.gridGeometry = {layout.gridColumns, layout.gridRows};
    double inset = state.treeEdgeInsetOverride.value_or(0.04);
    // std::clamp would let a NaN through, and a NaN field would make these metrics unequal even to
    // themselves.
    m.treeSurfaceInset = std::isnan(inset) ? 0 : std::clamp(inset, 0.0, 0.5);
    // The slots are copied into the map before the vector is moved from below.
    for (const auto& slot : slots) m.spawnPointsByID.emplace(slot.id, slot);
    m.fallbackTreeSpawnPoints = std::move(slots);
    return m;
}

platform::scene::Path ForestWallpaperRendererMetrics::mapPath(const std::vector<ForestThemePoint>& points) const {
    std::vector<platform::scene::Point> scenePoints;
    scenePoints.reserve(points.size());
    for (const auto& p : points) scenePoints.push_back(mapPoint(p));
    return platform::scene::Path::polygon(scenePoints, true);
}

platform::scene::Path ForestWallpaperRendererMetrics::surfacePath(const std::vector<ForestThemePoint>& points) const {
    std::vector<platform::scene::Point> scenePoints;
    scenePoints.reserve(points.size());
    // The default argument clamps here, so an outline corner at 0 or 1 is drawn from 0.04 or 0.96.
    for (const auto& p : points) scenePoints.push_back(surfacePoint(p));
    return platform::scene::Path::polygon(scenePoints, true);
}

platform::scene::Point ForestWallpaperRendererMetrics::mapPoint(ForestThemePoint p) const {
    // With a scene 1000 high and an island at (100, 200) sized 800 × 600, the point (0.5, 0.25)
    // lands at x 500 and y 1000 − 350 = 650.
    return {mapFrame.x + p.x * mapFrame.width, sceneSize.height - (mapFrame.y + p.y * mapFrame.height)};
}

platform::scene::Point ForestWallpaperRendererMetrics::surfacePoint(ForestThemePoint p, bool clamped) const {
    if (clamped) {
        p.x = std::clamp(p.x, 0.04, 0.96);
        p.y = std::clamp(p.y, 0.04, 0.96);
    }
    return mapPoint(gridGeometry.diamondPoint(p.x, p.y));
}

} // namespace orvane

#pragma once

// The geometry every layer of one landscape is drawn with, computed once per landscape build.
// The island (`mapFrame`) is measured from the top left of the scene, y down, as the canvas
// layout places it; layers turn island fractions into scene points with `mapPath` and the same
// rule.

#include "platform/scene/Path.h"
#include "platform/scene/Size.h"
#include "world/ForestThemePoint.h"
#include "world/layout/ForestSpawnPoint.h"
#include "world/render/CanvasRect.h"
#include "world/render/IsometricTerrainGridGeometry.h"
#include "world/render/WallpaperRenderState.h"
#include "world/theme/ForestThemeMapVariant.h"

#include <map>
#include <string>
#include <vector>

namespace orvane {

struct ForestWallpaperRendererMetrics {
    platform::scene::Size sceneSize;
    ForestThemeMapVariant mapVariant;
    std::vector<ForestSpawnPoint> fallbackTreeSpawnPoints;  // the tree slots in effect
    CanvasRect mapFrame;
    double spriteScale = 0;           // mapFrame width ÷ 980
    double detailScale = 0;           // spriteScale × 1.65
    double referenceForestWidth = 0;  // min(mapFrame width × 12 ÷ columns, mapFrame width)
    IsometricTerrainGridGeometry gridGeometry;
    double treeSurfaceInset = 0.04;
    std::map<std::string, ForestSpawnPoint> spawnPointsByID;  // the first slot of an id wins

    bool operator==(const ForestWallpaperRendererMetrics&) const = default;

    // The metrics of a scene size and state with the tree slots in effect.
    static ForestWallpaperRendererMetrics make(platform::scene::Size sceneSize, const WallpaperRenderState& state,
                                               std::vector<ForestSpawnPoint> slots);

    // A closed scene path through points given as fractions of the island; empty for no points.
    platform::scene::Path mapPath(const std::vector<ForestThemePoint>& points) const;
    // A closed scene path through points of the island's surface, each clamped and projected.
    platform::scene::Path surfacePath(const std::vector<ForestThemePoint>& points) const;
    // A point given as fractions of the island (y down) in scene coordinates (y up).
    platform::scene::Point mapPoint(ForestThemePoint point) const;
    // A point of the island's surface grid through its isometric diamond into the scene; a
    // clamped point first has x and y brought into 0.04 … 0.96, away from the island's edge.
    platform::scene::Point surfacePoint(ForestThemePoint point, bool clamped = true) const;
};

} // namespace orvane

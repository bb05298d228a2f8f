#pragma once

// One arrangement of the map for one screen shape: its viewport, projection, drawing layers and
// its own tree spawn points.

#include "platform/foundation/JsonFwd.h"
#include "world/layout/ForestSpawnPoint.h"
#include "world/theme/ForestThemeAmbientParticle.h"
#include "world/theme/ForestThemeMapProjection.h"
#include "world/theme/ForestThemeMapViewport.h"
#include "world/theme/ForestThemeShapeLayer.h"
#include "world/theme/ForestThemeSpriteLayer.h"
#include "world/theme/ForestThemeTileLayer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ForestThemeMapVariant {
    std::string id;
    std::string displayName;
    double aspectRatio = 0;                  // width ÷ height of the screens it is meant for
    std::optional<double> renderAspectRatio; // for drawing; `aspectRatio` where absent
    ForestThemeMapViewport viewport;
    ForestThemeMapProjection projection;
    std::vector<ForestThemeShapeLayer> shapeLayers;
    std::vector<ForestThemeSpriteLayer> spriteLayers;
    std::vector<ForestThemeTileLayer> tileLayers;
    std::vector<ForestThemeAmbientParticle> ambientParticles;
    std::vector<ForestSpawnPoint> treeSpawnPoints;

    bool operator==(const ForestThemeMapVariant&) const = default;

    static ForestThemeMapVariant fromJSON(const Json& json);
    Json toJSON() const;

    // The first spawn point with that id; nullptr for an absent id or none. Lives as long as the
    // variant.
    const ForestSpawnPoint* spawnPoint(std::optional<std::string_view> id) const;
    // The tiles of all tile layers together.
    std::int64_t tileCount() const;
};

} // namespace orvane

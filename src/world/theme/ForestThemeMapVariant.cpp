/*
 * Turns one map variant into JSON and back, and answers lookups on its spawn points and tiles.
 * Both directions use the same keys, and renderAspectRatio is the one that may be missing. Nothing
 * here checks ranges: ForestTheme::isValid does that after decoding.
 */
#include "world/theme/ForestThemeMapVariant.h"

#include "platform/foundation/Json.h"

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

ForestThemeMapVariant ForestThemeMapVariant::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeMapVariant");
    ForestThemeMapVariant v;
    v.id = r.required<std::string>("id");
    v.displayName = r.required<std::string>("displayName");
    v.aspectRatio = r.required<double>("aspectRatio");
    // Stays empty when absent instead of taking aspectRatio, so equality and toJSON can still tell
    // an absent ratio from an equal one.
    v.renderAspectRatio = r.optional<double>("renderAspectRatio");
    v.viewport = r.required<ForestThemeMapViewport>("viewport");
    v.projection = r.required<ForestThemeMapProjection>("projection");
    v.shapeLayers = r.required<std::vector<ForestThemeShapeLayer>>("shapeLayers");
    v.spriteLayers = r.required<std::vector<ForestThemeSpriteLayer>>("spriteLayers");
    v.tileLayers = r.required<std::vector<ForestThemeTileLayer>>("tileLayers");
    v.ambientParticles = r.required<std::vector<ForestThemeAmbientParticle>>("ambientParticles");
    v.treeSpawnPoints = r.required<std::vector<ForestSpawnPoint>>("treeSpawnPoints");
    return v;
}

Json ForestThemeMapVariant::toJSON() const {
    return ObjectWriter("ForestThemeMapVariant")
        .set("id", id)
        .set("displayName", displayName)
        .set("aspectRatio", aspectRatio)
        .setOptional("renderAspectRatio", renderAspectRatio)
        .set("viewport", viewport)
        .set("projection", projection)
        .set("shapeLayers", shapeLayers)
        .set("spriteLayers", spriteLayers)
        .set("tileLayers", tileLayers)
        .set("ambientParticles", ambientParticles)
        .set("treeSpawnPoints", treeSpawnPoints)
        .take();
}

// A linear search. The pointer leads into treeSpawnPoints, so adding or removing points can leave
// it dangling.
const ForestSpawnPoint* ForestThemeMapVariant::spawnPoint(std::optional<std::string_view> id) const {
    if (!id) return nullptr;
    for (const auto& point : treeSpawnPoints)
        if (point.id == *id) return &point;
    return nullptr;
}

std::int64_t ForestThemeMapVariant::tileCount() const {
    std::int64_t count = 0;
    // Two layers of 3 and 4 tiles give 7; a variant without tile layers gives 0.
    for (const auto& layer : tileLayers) count += static_cast<std::int64_t>(layer.tiles.size());
    return count;
}

} // namespace orvane

/*
 * Reads and writes the island's art set and its two optional styles as JSON, and builds the
 * default set in code. Each struct names its keys twice, in its reader and in its writer, so a
 * renamed key has to change in both or written data no longer reads back. The environment's reader
 * asks for the nested styles by type, as optional values. The default set is filled directly,
 * without JSON, and carries both styles.
 */
#include "world/dressing/ForestThemeEnvironment.h"

#include "platform/foundation/Json.h"

#include <cstdio>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

ForestIslandEdgeStyle ForestIslandEdgeStyle::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestIslandEdgeStyle");
    // Values reach the fields by position, not by key name, so this list must follow the
    // declaration order. Exchanging the left and right colours would compile and swap the two side
    // faces.
    return {r.required<std::string>("leftDepthColorHex"),     r.required<std::string>("rightDepthColorHex"),
            r.required<std::string>("grassLipColorHex"),      r.required<double>("depthFraction"),
            r.required<std::string>("soilMaterialAssetPath"), r.required<std::string>("grassLipAssetPath"),
            r.required<std::string>("islandShadowAssetPath")};
}

Json ForestIslandEdgeStyle::toJSON() const {
    return ObjectWriter("ForestIslandEdgeStyle")
        .set("leftDepthColorHex", leftDepthColorHex)
        .set("rightDepthColorHex", rightDepthColorHex)
        .set("grassLipColorHex", grassLipColorHex)
        .set("depthFraction", depthFraction)
        .set("soilMaterialAssetPath", soilMaterialAssetPath)
        .set("grassLipAssetPath", grassLipAssetPath)
        .set("islandShadowAssetPath", islandShadowAssetPath)
        .take();
}

ForestBackdropStyle ForestBackdropStyle::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestBackdropStyle");
    // Positional as well: canopy opacity, visible height and top fade are three doubles in a row,
    // so the compiler would not notice a changed order.
    return {r.required<std::string>("canopyAssetPath"),     r.required<double>("canopyOpacity"),
            r.required<double>("visibleHeightFraction"),    r.required<double>("topFadeFraction"),
            r.required<std::string>("ambientTintColorHex"), r.required<double>("ambientTintOpacity"),
            r.required<std::string>("glowColorHex"),        r.required<double>("glowOpacity")};
}

Json ForestBackdropStyle::toJSON() const {
    return ObjectWriter("ForestBackdropStyle")
        .set("canopyAssetPath", canopyAssetPath)
        .set("canopyOpacity", canopyOpacity)
        .set("visibleHeightFraction", visibleHeightFraction)
        .set("topFadeFraction", topFadeFraction)
        .set("ambientTintColorHex", ambientTintColorHex)
        .set("ambientTintOpacity", ambientTintOpacity)
        .set("glowColorHex", glowColorHex)
        .set("glowOpacity", glowOpacity)
        .take();
}

ForestThemeEnvironment ForestThemeEnvironment::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeEnvironment");
    ForestThemeEnvironment e;
    e.id = r.required<std::string>("id");
    e.terrainAssetPaths = r.required<std::vector<std::string>>("terrainAssetPaths");
    e.objectShadowAssetPath = r.required<std::string>("objectShadowAssetPath");
    e.islandShadowAssetPath = r.required<std::string>("islandShadowAssetPath");
    e.surfaceColorHex = r.required<std::string>("surfaceColorHex");
    e.leftDepthColorHex = r.required<std::string>("leftDepthColorHex");
    e.rightDepthColorHex = r.required<std::string>("rightDepthColorHex");
    e.islandEdgeStyle = r.optional<ForestIslandEdgeStyle>("islandEdgeStyle");
    e.backdropStyle = r.optional<ForestBackdropStyle>("backdropStyle");
    return e;
}

Json ForestThemeEnvironment::toJSON() const {
    // The styles may be empty, so they go through setOptional, the counterpart of the optional
    // reads in fromJSON.
    return ObjectWriter("ForestThemeEnvironment")
        .set("id", id)
        .set("terrainAssetPaths", terrainAssetPaths)
        .set("objectShadowAssetPath", objectShadowAssetPath)
        .set("islandShadowAssetPath", islandShadowAssetPath)
        .set("surfaceColorHex", surfaceColorHex)
        .set("leftDepthColorHex", leftDepthColorHex)
        .set("rightDepthColorHex", rightDepthColorHex)
        .setOptional("islandEdgeStyle", islandEdgeStyle)
        .setOptional("backdropStyle", backdropStyle)
        .take();
}

const ForestThemeEnvironment& ForestThemeEnvironment::defaultEnvironment() {
    // The lambda runs on the first call only; concurrent first callers wait for it to finish.
    static const ForestThemeEnvironment environment = [] {
        const std::string art = "assets/focus-forest-cozy-v2/";
        // Held once because the plain fields and the edge style both carry these colours, as they
        // do the shadow path below; one edit changes both copies.
        const std::string leftDepth = "#6A5836", rightDepth = "#55462F";
        const std::string islandShadow = art + "shadows/island-shadow.png";
        ForestThemeEnvironment e;
        e.id = "cozy-forest-v2";
        for (int n = 1; n <= 6; ++n) {
            char name[32];
            // Pads to two digits: n = 1 gives grass-moss-b-01.png, 19 characters plus the
            // terminator, which fits the 32 bytes.
            std::snprintf(name, sizeof name, "grass-moss-b-%02d.png", n);
            e.terrainAssetPaths.push_back(art + "terrain/" + name);
        }
        e.objectShadowAssetPath = art + "shadows/object-shadow.png";
        e.islandShadowAssetPath = islandShadow;
        e.surfaceColorHex = "#6C7849";
        e.leftDepthColorHex = leftDepth;
        e.rightDepthColorHex = rightDepth;
        // By position: three colours, the depth factor, which at 1.65 goes beyond 1, then the
        // soil, lip and shadow images.
        e.islandEdgeStyle = ForestIslandEdgeStyle{leftDepth,
                                                  rightDepth,
                                                  "#627044",
                                                  1.65,
                                                  art + "shadows/island-soil-organic-v3.png",
                                                  art + "shadows/island-grass-lip.png",
                                                  islandShadow};
        // In the order fromJSON reads: canopy opacity 0.32, visible height 0.5, top fade 0.2, tint
        // opacity 0.14, glow opacity 0.16.
        e.backdropStyle = ForestBackdropStyle{
            art + "background/forest-canopy-v1.png", 0.32, 0.5, 0.2, "#D8A947", 0.14, "#E0B25D", 0.16};
        return e;
    }();
    return environment;
}

} // namespace orvane

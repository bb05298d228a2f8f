/*
 * Reads and writes the small records of a theme as JSON. Each fromJSON opens a reader under the
 * record's own name, fills a default-constructed record key by key and returns it; the matching
 * toJSON writes the same keys, so a new field has to be added to both or it is lost on a round
 * trip. Layers hold lists of other records, which are read as typed vectors. The values are taken
 * as they come: range and reference checks belong to ForestTheme::isValid, which sees the whole
 * theme.
 */
#include "platform/foundation/Json.h"
#include "world/theme/ForestThemeAmbientParticle.h"
#include "world/theme/ForestThemeAnimation.h"
#include "world/theme/ForestThemeBackground.h"
#include "world/theme/ForestThemeMapProjection.h"
#include "world/theme/ForestThemeMapViewport.h"
#include "world/theme/ForestThemeObjectFamily.h"
#include "world/theme/ForestThemeShapeLayer.h"
#include "world/theme/ForestThemeSpriteLayer.h"
#include "world/theme/ForestThemeTile.h"
#include "world/theme/ForestThemeTileLayer.h"
#include "world/theme/ForestThemeZone.h"

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

// Both colours are kept as the text found in the file. Nothing at this point looks at whether that
// text can be read as a colour.
ForestThemeBackground ForestThemeBackground::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeBackground");
    ForestThemeBackground record;
    record.topColorHex = r.required<std::string>("topColorHex");
    record.bottomColorHex = r.required<std::string>("bottomColorHex");
    return record;
}

Json ForestThemeBackground::toJSON() const {
    return ObjectWriter("ForestThemeBackground")
        .set("topColorHex", topColorHex)
        .set("bottomColorHex", bottomColorHex)
        .take();
}

// The id is what spawn points are matched against in ForestTheme::isValid, so renaming a zone
// means renaming it in the points too.
ForestThemeZone ForestThemeZone::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeZone");
    ForestThemeZone record;
    record.id = r.required<std::string>("id");
    record.displayName = r.required<std::string>("displayName");
    record.colorHex = r.required<std::string>("colorHex");
    return record;
}

Json ForestThemeZone::toJSON() const {
    return ObjectWriter("ForestThemeZone")
        .set("id", id)
        .set("displayName", displayName)
        .set("colorHex", colorHex)
        .take();
}

// treeSpeciesID is taken as plain text here, because a family on its own cannot see the list of
// species. ForestTheme::isValid later refuses a theme in which a family names a species that is
// not listed.
ForestThemeObjectFamily ForestThemeObjectFamily::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeObjectFamily");
    ForestThemeObjectFamily record;
    record.id = r.required<std::string>("id");
    record.displayName = r.required<std::string>("displayName");
    record.treeSpeciesID = r.required<std::string>("treeSpeciesID");
    return record;
}

Json ForestThemeObjectFamily::toJSON() const {
    return ObjectWriter("ForestThemeObjectFamily")
        .set("id", id)
        .set("displayName", displayName)
        .set("treeSpeciesID", treeSpeciesID)
        .take();
}

// Any number is accepted at this stage. A width or height fraction of 0 is refused only later, by
// ForestTheme::isValid; the centre is not range-checked there.
ForestThemeMapViewport ForestThemeMapViewport::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeMapViewport");
    ForestThemeMapViewport record;
    record.widthFraction = r.required<double>("widthFraction");
    record.heightFraction = r.required<double>("heightFraction");
    record.centerX = r.required<double>("centerX");
    record.centerY = r.required<double>("centerY");
    return record;
}

Json ForestThemeMapViewport::toJSON() const {
    return ObjectWriter("ForestThemeMapViewport")
        .set("widthFraction", widthFraction)
        .set("heightFraction", heightFraction)
        .set("centerX", centerX)
        .set("centerY", centerY)
        .take();
}

// All six numbers are required, so the zeros in the struct do not stand in for a missing key. They
// are what a projection built in code starts with.
ForestThemeMapProjection ForestThemeMapProjection::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeMapProjection");
    ForestThemeMapProjection record;
    record.originX = r.required<double>("originX");
    record.originY = r.required<double>("originY");
    record.xAxisX = r.required<double>("xAxisX");
    record.xAxisY = r.required<double>("xAxisY");
    record.yAxisX = r.required<double>("yAxisX");
    record.yAxisY = r.required<double>("yAxisY");
    return record;
}

Json ForestThemeMapProjection::toJSON() const {
    return ObjectWriter("ForestThemeMapProjection")
        .set("originX", originX)
        .set("originY", originY)
        .set("xAxisX", xAxisX)
        .set("xAxisY", xAxisY)
        .set("yAxisX", yAxisX)
        .set("yAxisY", yAxisY)
        .take();
}

// Both radii are required, so a particle with the same reach in both directions still has to give
// the number twice.
ForestThemeAmbientParticle ForestThemeAmbientParticle::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeAmbientParticle");
    ForestThemeAmbientParticle record;
    record.x = r.required<double>("x");
    record.y = r.required<double>("y");
    record.radiusX = r.required<double>("radiusX");
    record.radiusY = r.required<double>("radiusY");
    record.phase = r.required<double>("phase");
    return record;
}

Json ForestThemeAmbientParticle::toJSON() const {
    return ObjectWriter("ForestThemeAmbientParticle")
        .set("x", x)
        .set("y", y)
        .set("radiusX", radiusX)
        .set("radiusY", radiusY)
        .set("phase", phase)
        .take();
}

// Two separate rates, both required: neither is derived from the other, and their order is not
// compared here.
ForestThemeAnimation ForestThemeAnimation::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeAnimation");
    ForestThemeAnimation record;
    record.ambientFramesPerSecond = r.required<double>("ambientFramesPerSecond");
    record.throttledFramesPerSecond = r.required<double>("throttledFramesPerSecond");
    return record;
}

Json ForestThemeAnimation::toJSON() const {
    return ObjectWriter("ForestThemeAnimation")
        .set("ambientFramesPerSecond", ambientFramesPerSecond)
        .set("throttledFramesPerSecond", throttledFramesPerSecond)
        .take();
}

// The outline's colour and width are the two keys that may be missing, each on its own. The points
// are required as a list, but how many there are is not checked here.
ForestThemeShapeLayer ForestThemeShapeLayer::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeShapeLayer");
    ForestThemeShapeLayer record;
    record.id = r.required<std::string>("id");
    record.points = r.required<std::vector<ForestThemePoint>>("points");
    record.fillColorHex = r.required<std::string>("fillColorHex");
    record.strokeColorHex = r.optional<std::string>("strokeColorHex");
    record.opacity = r.required<double>("opacity");
    record.zPosition = r.required<double>("zPosition");
    // Kept empty when absent, so that whoever draws the layer can tell "no width given" from a
    // width of 0.
    record.lineWidth = r.optional<double>("lineWidth");
    return record;
}

Json ForestThemeShapeLayer::toJSON() const {
    return ObjectWriter("ForestThemeShapeLayer")
        .set("id", id)
        .set("points", points)
        .set("fillColorHex", fillColorHex)
        .setOptional("strokeColorHex", strokeColorHex)
        .set("opacity", opacity)
        .set("zPosition", zPosition)
        .setOptional("lineWidth", lineWidth)
        .take();
}

ForestThemeSpriteLayer ForestThemeSpriteLayer::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeSpriteLayer");
    ForestThemeSpriteLayer record;
    record.id = r.required<std::string>("id");
    record.assetPath = r.required<std::string>("assetPath");
    record.x = r.required<double>("x");
    record.y = r.required<double>("y");
    record.width = r.required<double>("width");
    record.opacity = r.required<double>("opacity");
    record.zPosition = r.required<double>("zPosition");
    // Read through the codec for ForestThemeCoordinateSpace, which knows "map" and "surface" in
    // lower case. The struct's initial value of map is overwritten, since the key is required.
    record.coordinateSpace = r.required<ForestThemeCoordinateSpace>("coordinateSpace");
    return record;
}

Json ForestThemeSpriteLayer::toJSON() const {
    return ObjectWriter("ForestThemeSpriteLayer")
        .set("id", id)
        .set("assetPath", assetPath)
        .set("x", x)
        .set("y", y)
        .set("width", width)
        .set("opacity", opacity)
        .set("zPosition", zPosition)
        .set("coordinateSpace", coordinateSpace)
        .take();
}

ForestThemeTile ForestThemeTile::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeTile");
    ForestThemeTile record;
    record.id = r.required<std::string>("id");
    record.assetPath = r.required<std::string>("assetPath");
    // The optional wraps the whole list, so a file with an empty list and a file without the key
    // give records that compare as different. Replacing it with a plain vector would merge the
    // two.
    record.detailAssetPaths = r.optional<std::vector<std::string>>("detailAssetPaths");
    record.x = r.required<double>("x");
    record.y = r.required<double>("y");
    record.width = r.required<double>("width");
    record.opacity = r.required<double>("opacity");
    record.zOffset = r.required<double>("zOffset");
    return record;
}

Json ForestThemeTile::toJSON() const {
    // The optional list goes through setOptional while the other values go through set, which
    // mirrors how fromJSON reads them.
    return ObjectWriter("ForestThemeTile")
        .set("id", id)
        .set("assetPath", assetPath)
        .setOptional("detailAssetPaths", detailAssetPaths)
        .set("x", x)
        .set("y", y)
        .set("width", width)
        .set("opacity", opacity)
        .set("zOffset", zOffset)
        .take();
}

// The layer has an opacity and a position of its own next to those of its tiles; both are stored
// as read, with nothing combined here.
ForestThemeTileLayer ForestThemeTileLayer::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestThemeTileLayer");
    ForestThemeTileLayer record;
    record.id = r.required<std::string>("id");
    record.opacity = r.required<double>("opacity");
    record.zPosition = r.required<double>("zPosition");
    // The key must be there, though its list may be empty. ForestTheme::isValid asks whether a
    // variant has a tile layer, not whether that layer has tiles.
    record.tiles = r.required<std::vector<ForestThemeTile>>("tiles");
    return record;
}

Json ForestThemeTileLayer::toJSON() const {
    return ObjectWriter("ForestThemeTileLayer")
        .set("id", id)
        .set("opacity", opacity)
        .set("zPosition", zPosition)
        .set("tiles", tiles)
        .take();
}

} // namespace orvane

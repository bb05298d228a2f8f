/*
 * Turns a spawn point into a JSON object and back under the same nine keys, so a written point can
 * be read again.
 */
#include "world/layout/ForestSpawnPoint.h"

#include "platform/foundation/Json.h"

namespace orvane {

using namespace platform::json;

ForestSpawnPoint ForestSpawnPoint::fromJSON(const Json& json) {
    ObjectReader reader(json, "ForestSpawnPoint");
    ForestSpawnPoint point;
    point.id = reader.required<std::string>("id");
    point.x = reader.required<double>("x");
    point.y = reader.required<double>("y");
    point.zoneId = reader.required<std::string>("zoneId");
    point.allowedTypes = reader.required<std::vector<ObjectType>>("allowedTypes");
    // This fallback and those for coordinateSpace and treeWidthScale repeat the struct's member
    // defaults; changing one side alone makes a parsed point differ from one built in code.
    point.radius = reader.value<double>("radius", 0.045);
    point.coordinateSpace =
        reader.value<ForestSpawnCoordinateSpace>("coordinateSpace", ForestSpawnCoordinateSpace::surface);
    point.priority = reader.optional<std::int64_t>("priority");
    point.treeWidthScale = reader.value<double>("treeWidthScale", 1.0);
    return point;
}

// Values equal to their defaults are written too, so a radius of 0.045 appears in the output.
Json ForestSpawnPoint::toJSON() const {
    ObjectWriter writer("ForestSpawnPoint");
    writer.set("id", id)
        .set("x", x)
        .set("y", y)
        .set("zoneId", zoneId)
        .set("allowedTypes", allowedTypes)
        .set("radius", radius)
        .set("coordinateSpace", coordinateSpace)
        .setOptional("priority", priority)
        .set("treeWidthScale", treeWidthScale);
    return writer.take();
}

} // namespace orvane

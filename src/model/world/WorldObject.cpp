/*
 * Turns planted objects, and the world state that holds a list of them, into JSON and back.
 * Reading is where ids are normalised: world and species ids are settled before the object is
 * returned. Writing emits the members as they stand, so a record that came in without those ids
 * goes out with them filled in.
 */
#include "model/world/WorldObject.h"

#include "model/registry/WorldRegistry.h"
#include "model/species/TreeSpecies.h"
#include "model/world/WorldState.h"
#include "platform/foundation/Json.h"

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

WorldObject WorldObject::fromJSON(const Json& json) {
    ObjectReader r(json, "WorldObject");
    WorldObject o;
    o.id = r.required<UUID>("id");
    // The fallback here covers only an absent or null key; a present but blank id such as "  "
    // passes through and becomes the default world in the last step below.
    auto worldID = r.value<std::string>("worldID", std::string(WorldRegistry::defaultWorldIDValue));
    o.type = r.required<ObjectType>("type");
    o.createdAt = r.required<Date>("createdAt");
    o.createdFromSessionId = r.required<UUID>("createdFromSessionId");
    o.projectId = r.optional<UUID>("projectId");
    o.placementId = r.optional<std::string>("placementId");
    o.positionX = r.required<double>("positionX");
    o.positionY = r.required<double>("positionY");
    o.growthStage = r.required<std::int64_t>("growthStage");
    o.plannedDurationSeconds = r.required<double>("plannedDurationSeconds");
    // Keeps the resolved id, not the text read, so a later save writes the resolved one.
    o.treeSpeciesID = TreeSpecies::resolve(r.value<std::string>("treeSpeciesID", "oak")).id;
    o.worldID = worldIDOrDefault(worldID);
    return o;
}

Json WorldObject::toJSON() const {
    return ObjectWriter("WorldObject")
        .set("id", id)
        .set("worldID", worldID)
        .set("type", type)
        .set("createdAt", createdAt)
        .set("createdFromSessionId", createdFromSessionId)
        .setOptional("projectId", projectId)
        .setOptional("placementId", placementId)
        .set("positionX", positionX)
        .set("positionY", positionY)
        .set("growthStage", growthStage)
        .set("plannedDurationSeconds", plannedDurationSeconds)
        .set("treeSpeciesID", treeSpeciesID)
        .take();
}

WorldState WorldState::fromJSON(const Json& json) {
    ObjectReader r(json, "WorldState");
    // Filled by position: the order must follow the member declarations in WorldState.
    return {r.required<std::vector<WorldObject>>("objects"), r.required<double>("totalFocusSeconds")};
}

Json WorldState::toJSON() const {
    return ObjectWriter("WorldState").set("objects", objects).set("totalFocusSeconds", totalFocusSeconds).take();
}

} // namespace orvane

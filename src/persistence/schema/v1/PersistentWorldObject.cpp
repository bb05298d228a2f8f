/*
 * Carries a world object between the model and its stored row. The constructor and write() save
 * it, and read() and worldObject() load it. read() only fills in missing required values;
 * worldObject() then settles the world, the type and the species, so objects should reach the
 * model through it. read() and write() name no columns and rely on the order of entity().
 */
#include "persistence/schema/v1/PersistentWorldObject.h"

#include "model/species/TreeSpecies.h"
#include "model/world/WorldObject.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"
#include "platform/foundation/Text.h"

namespace orvane::ORVANESchemaV1 {

// Built on the first call and shared afterwards. worldID, projectId and placementId are the
// columns that may be absent; positionX and positionY are neighbours of one type, so swapping them
// in read() or write() would go unnoticed by the compiler.
const EntityDescription& PersistentWorldObject::entity() {
    static const EntityDescription description{
        "PersistentWorldObject",
        {
            {"id", AttributeType::uuid},
            {"worldID", AttributeType::string, true},
            {"typeRawValue", AttributeType::string},
            {"createdAt", AttributeType::date},
            {"createdFromSessionId", AttributeType::uuid},
            {"projectId", AttributeType::uuid, true},
            {"placementId", AttributeType::string, true},
            {"positionX", AttributeType::real},
            {"positionY", AttributeType::real},
            {"growthStage", AttributeType::integer},
            {"plannedDurationSeconds", AttributeType::real},
            {"treeSpeciesID", AttributeType::string},
        }};
    return description;
}

PersistentWorldObject PersistentWorldObject::read(RowReader& row) {
    // Missing required values: an id of the row's own, the reference date, position 0, stage 0,
    // no planned length, and an empty type and species (a tree of the fallback species on
    // conversion).
    PersistentWorldObject o;
    o.id = row.identity();
    o.worldID = row.string();
    o.typeRawValue = row.string().value_or("");
    o.createdAt = row.date().value_or(Date{});
    // A missing session link becomes the default UUID, so several damaged rows can share it; it
    // does not identify a session.
    o.createdFromSessionId = row.uuid().value_or(UUID{});
    o.projectId = row.uuid();
    o.placementId = row.string();
    o.positionX = row.real().value_or(0);
    o.positionY = row.real().value_or(0);
    o.growthStage = row.integer().value_or(0);
    o.plannedDurationSeconds = row.real().value_or(0);
    o.treeSpeciesID = row.string().value_or("");
    return o;
}

// The absent optionals are written too, so that each later value keeps its column.
void PersistentWorldObject::write(RowWriter& row) const {
    row.uuid(id);
    row.string(worldID);
    row.string(typeRawValue);
    row.date(createdAt);
    row.uuid(createdFromSessionId);
    row.uuid(projectId);
    row.string(placementId);
    row.real(positionX);
    row.real(positionY);
    row.integer(growthStage);
    row.real(plannedDurationSeconds);
    row.string(treeSpeciesID);
}

// The type is written as tree without looking at the object's own type, which agrees with
// worldObject() ignoring the stored one. World and species are stored as given and are settled
// only on loading.
PersistentWorldObject::PersistentWorldObject(const WorldObject& object)
    : id(object.id),
      worldID(object.worldID),
      typeRawValue(toString(ObjectType::tree)),
      createdAt(object.createdAt),
      createdFromSessionId(object.createdFromSessionId),
      projectId(object.projectId),
      placementId(object.placementId),
      positionX(object.positionX),
      positionY(object.positionY),
      growthStage(object.growthStage),
      plannedDurationSeconds(object.plannedDurationSeconds),
      treeSpeciesID(object.treeSpeciesID) {}

WorldObject PersistentWorldObject::worldObject() const {
    WorldObject o;
    o.id = id;
    // Uses the same steps and fallback as a stored session's world, so an object and its session
    // without a world land in the same one. Trimming first lets a text of blanks reach the
    // fallback below.
    o.worldID = platform::text::trimmed(worldID.value_or("tannewyk"));
    if (o.worldID.empty()) o.worldID = "tannewyk";
    // Trees are the only kind of object there is, whatever the row says.
    o.type = ObjectType::tree;
    o.createdAt = createdAt;
    o.createdFromSessionId = createdFromSessionId;
    o.projectId = projectId;
    o.placementId = placementId;
    o.positionX = positionX;
    o.positionY = positionY;
    o.growthStage = growthStage;
    // Copied without a lower limit, unlike a session's planned length: a missing value, read as 0,
    // stays 0 here.
    o.plannedDurationSeconds = plannedDurationSeconds;
    // Takes the id of the species found, not the stored text, so a text that resolves to the
    // fallback species reaches the model under that species' id. The row keeps its old text until
    // it is written again.
    o.treeSpeciesID = TreeSpecies::resolve(treeSpeciesID).id;
    return o;
}

} // namespace orvane::ORVANESchemaV1

#include "persistence/schema/v1/PersistentWorldObject.h"

#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"

namespace orvane::ORVANESchemaV1 {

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
    // Missing required values: the nil id, the reference date, position 0, stage 0, no planned
    // length, and an empty type and species (a tree of the fallback species on conversion).
    PersistentWorldObject o;
    o.id = row.uuid().value_or(UUID{});
    o.worldID = row.string();
    o.typeRawValue = row.string().value_or("");
    o.createdAt = row.date().value_or(Date{});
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

} // namespace orvane::ORVANESchemaV1

/*
 * Describes and reads a five-column slice of the stored world objects. The name list and the read
 * must keep the same order, because the read calls name no column and take the values as they
 * come.
 */
#include "persistence/schema/v1/PersistentWorldObjectPlacement.h"

#include "persistence/schema/v1/PersistentWorldObject.h"
#include "persistence/store/RowReader.h"

namespace orvane::ORVANESchemaV1 {

const EntityDescription& PersistentWorldObjectPlacement::entity() {
    // The world-object table under its own name, with only these of its columns.
    static const EntityDescription description = [] {
        const EntityDescription& whole = PersistentWorldObject::entity();
        EntityDescription placement{whole.name, {}};
        // Each description is copied from the whole entity, so types and defaults cannot drift
        // apart; a name the whole entity lacks throws std::logic_error here.
        for (const char* name : {"id", "worldID", "typeRawValue", "createdAt", "placementId"})
            placement.attributes.push_back(whole.attributes[whole.index(name)]);
        return placement;
    }();
    return description;
}

PersistentWorldObjectPlacement PersistentWorldObjectPlacement::read(RowReader& row) {
    PersistentWorldObjectPlacement o;
    o.id = row.identity();
    o.worldID = row.string();
    o.typeRawValue = row.string().value_or("");
    o.createdAt = row.date().value_or(Date{});
    o.placementId = row.string();
    return o;
}

} // namespace orvane::ORVANESchemaV1

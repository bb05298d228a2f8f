/*
 * Maps a project record to and from a stored row. entity() lists the columns, and read() and
 * write() pass the fields through in that same order. The calls carry no column names, so the
 * order alone ties a value to its column, and a column added, removed or moved has to change in
 * all three.
 */
#include "persistence/schema/v1/PersistentFocusProject.h"

#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"

namespace orvane::ORVANESchemaV1 {

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. The columns marked true are the ones whose fields are std::optional.
const EntityDescription& PersistentFocusProject::entity() {
    static const EntityDescription description{
        "PersistentFocusProject",
        {
            {"id", AttributeType::uuid},
            {"name", AttributeType::string},
            {"colorHex", AttributeType::string},
            {"assignedZoneId", AttributeType::string},
            {"preferredObjectFamily", AttributeType::string},
            {"folderBookmarkData", AttributeType::bytes, true},
            {"folderLastKnownPath", AttributeType::string, true},
            {"nameModeRawValue", AttributeType::string, false, "'custom'"},
            {"preferredFocusMinutes", AttributeType::integer, true},
            {"createdAt", AttributeType::date},
            {"archivedAt", AttributeType::date, true},
        }};
    return description;
}

PersistentFocusProject PersistentFocusProject::read(RowReader& row) {
    PersistentFocusProject p;
    p.id = row.identity();
    p.name = row.string().value_or("");
    p.colorHex = row.string().value_or("");
    p.assignedZoneId = row.string().value_or("");
    p.preferredObjectFamily = row.string().value_or("");
    p.folderBookmarkData = row.bytes();
    p.folderLastKnownPath = row.string();
    // The same fallback as the column's default and the field's initialiser; the three have to
    // agree.
    p.nameModeRawValue = row.string().value_or("custom");
    p.preferredFocusMinutes = row.integer();
    p.createdAt = row.date().value_or(Date{});
    p.archivedAt = row.date();
    return p;
}

void PersistentFocusProject::write(RowWriter& row) const {
    row.uuid(id);
    row.string(name);
    row.string(colorHex);
    row.string(assignedZoneId);
    row.string(preferredObjectFamily);
    row.bytes(folderBookmarkData);
    row.string(folderLastKnownPath);
    row.string(nameModeRawValue);
    row.integer(preferredFocusMinutes);
    row.date(createdAt);
    row.date(archivedAt);
}

} // namespace orvane::ORVANESchemaV1

/*
 * Moves a project between its stored row and the FocusProject the program works with. Loading goes
 * through read and then focusProject; saving goes through the converting constructor and then
 * write. The attribute list, read and write all keep one column order, because the row calls name
 * no column. read only fills gaps, while the rules on the folder link, the name mode and the focus
 * minutes are applied in focusProject.
 */
#include "persistence/schema/v2/PersistentFocusProject.h"

#include "model/projects/FocusProject.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"

#include <algorithm>

namespace orvane::ORVANESchemaV2 {

const EntityDescription& PersistentFocusProject::entity() {
    // Built on the first call and shared from then on. The name mode's default is an SQL literal,
    // hence the quotes inside the string; the fallback in read has to stay the same word without
    // them.
    static const EntityDescription description{
        "PersistentFocusProject",
        {
            {"id", AttributeType::uuid},
            {"name", AttributeType::string},
            {"colorHex", AttributeType::string},
            {"iconName", AttributeType::string, true},
            {"projectDescription", AttributeType::string, true},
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
    // Missing required values: an id of the row's own, empty texts (an empty colour fails validation when the
    // user next edits the project, nothing worse), the name mode's declared default and the
    // reference date.
    PersistentFocusProject p;
    p.id = row.identity();
    p.name = row.string().value_or("");
    p.colorHex = row.string().value_or("");
    p.iconName = row.string();
    p.projectDescription = row.string();
    p.assignedZoneId = row.string().value_or("");
    p.preferredObjectFamily = row.string().value_or("");
    p.folderBookmarkData = row.bytes();
    p.folderLastKnownPath = row.string();
    p.nameModeRawValue = row.string().value_or("custom");
    // Taken as stored, even when out of range; focusProject limits it.
    p.preferredFocusMinutes = row.integer();
    p.createdAt = row.date().value_or(Date{});
    p.archivedAt = row.date();
    return p;
}

void PersistentFocusProject::write(RowWriter& row) const {
    row.uuid(id);
    row.string(name);
    row.string(colorHex);
    row.string(iconName);
    row.string(projectDescription);
    row.string(assignedZoneId);
    row.string(preferredObjectFamily);
    row.bytes(folderBookmarkData);
    row.string(folderLastKnownPath);
    row.string(nameModeRawValue);
    row.integer(preferredFocusMinutes);
    row.date(createdAt);
    row.date(archivedAt);
}

// The zone is not taken from the project: a row made here gets this fixed one, and focusProject
// does not hand the stored one back. A row with another zone therefore loses it when converted to
// a project and back.
PersistentFocusProject::PersistentFocusProject(const FocusProject& project)
    : id(project.id),
      name(project.name),
      colorHex(project.colorHex),
      iconName(project.iconName),
      projectDescription(project.projectDescription),
      assignedZoneId("forest-left"),
      preferredObjectFamily(project.preferredObjectFamily),
      nameModeRawValue(toString(project.nameMode)),
      preferredFocusMinutes(project.preferredFocusMinutes),
      createdAt(project.createdAt),
      archivedAt(project.archivedAt) {
    // Both folder columns are filled together or both stay absent, which is the shape focusProject
    // needs to restore the link.
    if (project.folderLink) {
        folderBookmarkData = project.folderLink->bookmarkData;
        folderLastKnownPath = project.folderLink->lastKnownPath;
    }
}

FocusProject PersistentFocusProject::focusProject() const {
    FocusProject p;
    // Has to come before the name mode is chosen, since that choice tests p.folderLink. One folder
    // column without the other gives no link.
    if (folderBookmarkData && folderLastKnownPath) p.folderLink = ProjectFolderLink{*folderBookmarkData, *folderLastKnownPath};
    p.id = id;
    p.name = name;
    p.colorHex = colorHex;
    p.preferredObjectFamily = preferredObjectFamily;
    p.iconName = iconName;
    p.projectDescription = projectDescription;
    p.createdAt = createdAt;
    p.archivedAt = archivedAt;
    // A name can only follow a folder that is linked.
    p.nameMode = nameModeRawValue == "linkedFolder" && p.folderLink ? ProjectNameMode::linkedFolder : ProjectNameMode::custom;
    // A stored 240 becomes 180 and a stored 0 becomes 1; an absent value leaves whatever a fresh
    // FocusProject holds.
    if (preferredFocusMinutes) p.preferredFocusMinutes = std::clamp<std::int64_t>(*preferredFocusMinutes, 1, 180);
    return p;
}

} // namespace orvane::ORVANESchemaV2

/*
 * Carries a timer preset between the model and its stored row, copying values without judging
 * them. Saving runs from the constructor to write(), loading from read() to timerPreset(). read()
 * fills in missing required values, but no step here applies the preset's limits. read() and
 * write() tie values to columns by position alone and so have to keep the order of entity().
 */
#include "persistence/schema/v1/PersistentTimerPreset.h"

#include "model/presets/TimerPreset.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"

namespace orvane::ORVANESchemaV1 {

// focusIntention is the only column that may be absent. The description is built on the first call
// and shared by later ones.
const EntityDescription& PersistentTimerPreset::entity() {
    static const EntityDescription description{
        "PersistentTimerPreset",
        {
            {"id", AttributeType::uuid},
            {"name", AttributeType::string},
            {"focusMinutes", AttributeType::integer},
            {"breakMinutes", AttributeType::integer},
            {"roundCount", AttributeType::integer},
            {"projectID", AttributeType::uuid},
            {"worldID", AttributeType::string},
            {"treeSpeciesID", AttributeType::string},
            {"focusIntention", AttributeType::string, true},
            {"sortOrder", AttributeType::integer},
            {"createdAt", AttributeType::date},
            {"updatedAt", AttributeType::date},
        }};
    return description;
}

PersistentTimerPreset PersistentTimerPreset::read(RowReader& row) {
    // Missing required values read as empty texts, zero numbers, an id of the row's own and the reference
    // date; the load's limits then make a usable preset of them (at least one minute and round,
    // the default world).
    PersistentTimerPreset p;
    p.id = row.identity();
    p.name = row.string().value_or("");
    p.focusMinutes = row.integer().value_or(0);
    p.breakMinutes = row.integer().value_or(0);
    p.roundCount = row.integer().value_or(0);
    // Unlike the preset's own id, a missing project gets the default UUID, not one derived from
    // the row.
    p.projectID = row.uuid().value_or(UUID{});
    p.worldID = row.string().value_or("");
    p.treeSpeciesID = row.string().value_or("");
    p.focusIntention = row.string();
    p.sortOrder = row.integer().value_or(0);
    p.createdAt = row.date().value_or(Date{});
    // Needs createdAt to be read already, as it is the fallback: a preset without an update date
    // counts as last updated when it was created. If both are missing, both end as the reference
    // date.
    p.updatedAt = row.date().value_or(p.createdAt);
    return p;
}

// An absent focusIntention is still passed on, to keep the values after it in their own columns.
void PersistentTimerPreset::write(RowWriter& row) const {
    row.uuid(id);
    row.string(name);
    row.integer(focusMinutes);
    row.integer(breakMinutes);
    row.integer(roundCount);
    row.uuid(projectID);
    row.string(worldID);
    row.string(treeSpeciesID);
    row.string(focusIntention);
    row.integer(sortOrder);
    row.date(createdAt);
    row.date(updatedAt);
}

// Copies the preset unchecked, so a focus length of 0 is stored as 0; limits have to be applied
// before this. rowID stays empty.
PersistentTimerPreset::PersistentTimerPreset(const TimerPreset& preset)
    : id(preset.id),
      name(preset.name),
      focusMinutes(preset.focusMinutes),
      breakMinutes(preset.breakMinutes),
      roundCount(preset.roundCount),
      projectID(preset.projectID),
      worldID(preset.worldID),
      treeSpeciesID(preset.treeSpeciesID),
      focusIntention(preset.focusIntention),
      sortOrder(preset.sortOrder),
      createdAt(preset.createdAt),
      updatedAt(preset.updatedAt) {}

// Does not carry rowID over, so the model's preset is tied to its row by id alone. Zeros and empty
// texts that read() put in for missing values come through unchanged.
TimerPreset PersistentTimerPreset::timerPreset() const {
    TimerPreset p;
    p.id = id;
    p.name = name;
    p.focusMinutes = focusMinutes;
    p.breakMinutes = breakMinutes;
    p.roundCount = roundCount;
    p.projectID = projectID;
    p.worldID = worldID;
    p.treeSpeciesID = treeSpeciesID;
    p.focusIntention = focusIntention;
    p.sortOrder = sortOrder;
    p.createdAt = createdAt;
    p.updatedAt = updatedAt;
    return p;
}

} // namespace orvane::ORVANESchemaV1

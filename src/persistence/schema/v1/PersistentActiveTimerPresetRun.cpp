/*
 * Turns a run into a row and back: the constructor dumps it to JSON, read() and write() pass the
 * three columns in the order entity() lists them, and the payload is parsed only when the run is
 * asked for.
 */
#include "persistence/schema/v1/PersistentActiveTimerPresetRun.h"

#include "model/presets/ActiveTimerPresetRun.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"
#include "platform/foundation/Json.h"

namespace orvane::ORVANESchemaV1 {

const EntityDescription& PersistentActiveTimerPresetRun::entity() {
    static const EntityDescription description{
        "PersistentActiveTimerPresetRun",
        {
            {"id", AttributeType::uuid},
            {"runData", AttributeType::bytes},
            {"startedAt", AttributeType::date},
        }};
    return description;
}

PersistentActiveTimerPresetRun PersistentActiveTimerPresetRun::read(RowReader& row) {
    // A missing payload reads as empty bytes, which do not decode: a damaged run row is a failed
    // read, never mistaken for no run.
    PersistentActiveTimerPresetRun r;
    r.id = row.identity();
    r.runData = row.bytes().value_or("");
    r.startedAt = row.date().value_or(Date{});
    return r;
}

// These calls name no column, so their order alone decides where each value lands.
void PersistentActiveTimerPresetRun::write(RowWriter& row) const {
    row.uuid(id);
    row.bytes(runData);
    row.date(startedAt);
}

PersistentActiveTimerPresetRun::PersistentActiveTimerPresetRun(const ActiveTimerPresetRun& run)
    : id(run.id), runData(platform::json::dump(run.toJSON())), startedAt(run.startedAt) {}

// Bytes that read() accepted can still throw here, so a caller meets a damaged row at this point.
ActiveTimerPresetRun PersistentActiveTimerPresetRun::activeTimerPresetRun() const {
    return ActiveTimerPresetRun::fromJSON(platform::json::parseObject(runData));
}

} // namespace orvane::ORVANESchemaV1

/*
 * Stores the task integration state as a JSON payload with the dates that govern how long it is
 * kept. The constructor encodes the state and works out the expiry, and read returns the payload
 * undecoded, so a damaged one throws only in state.
 */
#include "persistence/schema/v4/PersistentTaskIntegration.h"

#include "model/tasks/TaskIntegrationState.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"
#include "platform/foundation/Json.h"

namespace orvane::ORVANESchemaV4 {

const EntityDescription& PersistentTaskIntegration::entity() {
    static const EntityDescription description{
        "PersistentTaskIntegration",
        {
            {"id", AttributeType::string, false, "'tasks'"},
            {"payload", AttributeType::bytes},
            {"createdAt", AttributeType::date},
            {"retentionExpiresAt", AttributeType::date},
        }};
    return description;
}

PersistentTaskIntegration PersistentTaskIntegration::read(RowReader& row) {
    // A missing payload does not decode (the default state); a missing retention date reads as
    // long past, so damaged task data are cleared rather than kept.
    PersistentTaskIntegration t;
    t.id = row.string().value_or("tasks");
    t.payload = row.bytes().value_or("");
    t.createdAt = row.date().value_or(Date{});
    t.retentionExpiresAt = row.date().value_or(Date{});
    return t;
}

void PersistentTaskIntegration::write(RowWriter& row) const {
    row.string(id);
    row.bytes(payload);
    row.date(createdAt);
    row.date(retentionExpiresAt);
}

// With a last refresh at second 1,000 and `now` at 5,000, the row is created at 5,000 and expires
// at 2,593,000, not 2,597,000. Saving again without a refresh thus never extends retention, and a
// refresh over thirty days old gives an expiry already past.
PersistentTaskIntegration::PersistentTaskIntegration(const TaskIntegrationState& state, Date now)
    : payload(platform::json::dump(state.toJSON())),
      createdAt(now),
      retentionExpiresAt(state.refreshedAt.value_or(now) + retentionPeriod) {}

TaskIntegrationState PersistentTaskIntegration::state() const {
    return TaskIntegrationState::fromJSON(platform::json::parseObject(payload));
}

} // namespace orvane::ORVANESchemaV4

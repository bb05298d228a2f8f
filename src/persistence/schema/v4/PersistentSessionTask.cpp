/*
 * Keeps the task of a focus session as a JSON payload beside the session's id. The constructor
 * encodes and write stores; read brings the payload back undecoded, and decoding waits for task. A
 * damaged payload therefore does not stop read, but throws once the task is asked for.
 */
#include "persistence/schema/v4/PersistentSessionTask.h"

#include "model/session/FocusSession.h"
#include "model/tasks/ExternalTaskReference.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"
#include "platform/foundation/Json.h"

namespace orvane::ORVANESchemaV4 {

const EntityDescription& PersistentSessionTask::entity() {
    static const EntityDescription description{
        "PersistentSessionTask",
        {
            {"sessionID", AttributeType::uuid},
            {"payload", AttributeType::bytes},
            {"createdAt", AttributeType::date},
            {"retentionExpiresAt", AttributeType::date, true},
        }};
    return description;
}

PersistentSessionTask PersistentSessionTask::read(RowReader& row) {
    // A row without a session id belongs to no session (the nil id); a missing payload does not
    // decode and the row is skipped by the load.
    PersistentSessionTask t;
    t.sessionID = row.uuid().value_or(UUID{});
    t.payload = row.bytes().value_or("");
    t.createdAt = row.date().value_or(Date{});
    t.retentionExpiresAt = row.date();
    return t;
}

void PersistentSessionTask::write(RowWriter& row) const {
    row.uuid(sessionID);
    row.bytes(payload);
    row.date(createdAt);
    row.date(retentionExpiresAt);
}

// Encoding happens among the initialisers, so a failure leaves no half-made row. The retention
// date is not set here, so a new row has none until it is assigned.
PersistentSessionTask::PersistentSessionTask(const FocusSession& session, const ExternalTaskReference& task)
    : sessionID(session.id), payload(platform::json::dump(task.toJSON())), createdAt(session.startedAt) {}

// Parses the payload again on each call; nothing is cached.
ExternalTaskReference PersistentSessionTask::task() const {
    return ExternalTaskReference::fromJSON(platform::json::parseObject(payload));
}

} // namespace orvane::ORVANESchemaV4

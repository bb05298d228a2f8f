/*
 * Reads a narrow view of the stored sessions: entity() names the session table but lists six of
 * its columns, read() takes them in that order, and focusSession() turns them into a partly filled
 * session. Raw kinds and statuses go through the lookups of PersistentFocusSession, so a row
 * counts the same whether it is read whole or as a summary.
 */
#include "persistence/schema/v1/PersistentFocusSessionSummary.h"

#include "model/session/FocusSession.h"
#include "persistence/schema/v1/PersistentFocusSession.h"
#include "persistence/store/RowReader.h"

#include <stdexcept>

namespace orvane::ORVANESchemaV1 {

const EntityDescription& PersistentFocusSessionSummary::entity() {
    // The session table under its own name, with only these columns.
    static const EntityDescription description{
        "PersistentFocusSession",
        {
            {"id", AttributeType::uuid},
            {"startedAt", AttributeType::date},
            {"endedAt", AttributeType::date, true},
            {"kindRawValue", AttributeType::string},
            {"actualDurationSeconds", AttributeType::real},
            {"statusRawValue", AttributeType::string},
        }};
    return description;
}

PersistentFocusSessionSummary PersistentFocusSessionSummary::read(RowReader& row) {
    PersistentFocusSessionSummary s;
    // The fallbacks here have to match those in PersistentFocusSession::read(), or the totals
    // could differ from the full sessions.
    s.id = row.identity();
    s.startedAt = row.date().value_or(Date{});
    s.endedAt = row.date();
    s.kindRawValue = row.string().value_or("");
    s.actualDurationSeconds = row.real().value_or(0);
    s.statusRawValue = row.string().value_or("");
    return s;
}

// The description shares the session table's name, so a row written from it would be a session
// without its other columns.
void PersistentFocusSessionSummary::write(RowWriter&) const {
    throw std::logic_error("a session summary is never written");
}

FocusSession PersistentFocusSessionSummary::focusSession() const {
    FocusSession s;
    s.id = id;
    s.startedAt = startedAt;
    s.endedAt = endedAt;
    s.kind = PersistentFocusSession::kind(kindRawValue);
    s.actualDurationSeconds = actualDurationSeconds;
    s.status = PersistentFocusSession::status(statusRawValue);
    return s;
}

} // namespace orvane::ORVANESchemaV1

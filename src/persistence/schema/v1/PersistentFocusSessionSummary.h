#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct FocusSession;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// The attributes of a stored session that its place in the history and the focus totals depend
// on, read from the session table without the rest: sums over a long history then read a third of
// each row. Never written.
struct PersistentFocusSessionSummary {
    std::optional<std::int64_t> rowID;

    UUID id;
    Date startedAt;
    std::optional<Date> endedAt;
    std::string kindRawValue;
    double actualDurationSeconds = 0;
    std::string statusRawValue;

    // The session as far as these attributes go, converted as a whole stored session is; every
    // other field keeps the record's default.
    FocusSession focusSession() const;

    static const EntityDescription& entity();
    // Missing values read as PersistentFocusSession reads them.
    static PersistentFocusSessionSummary read(RowReader& row);
    // Throws std::logic_error: a summary is not a row of its own.
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV1

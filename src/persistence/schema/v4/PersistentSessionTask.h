#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct ExternalTaskReference;
struct FocusSession;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV4 {

// The task a focus session was about, as JSON; at most one row per session.
struct PersistentSessionTask {
    std::optional<std::int64_t> rowID;

    UUID sessionID;
    std::string payload;
    Date createdAt;
    std::optional<Date> retentionExpiresAt;

    PersistentSessionTask() = default;
    // Dated at the session's start. Throws json::EncodingError when the reference has no JSON form.
    PersistentSessionTask(const FocusSession& session, const ExternalTaskReference& task);
    // Throws json::DecodingError when the payload is not a task reference.
    ExternalTaskReference task() const;

    static const EntityDescription& entity();
    static PersistentSessionTask read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV4

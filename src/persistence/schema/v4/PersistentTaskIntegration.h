#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct TaskIntegrationState;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV4 {

// The whole task integration state as JSON, in one row with the id "tasks". Its retention date
// says when the cached task data count as stale.
struct PersistentTaskIntegration {
    // Thirty days of 86,400 seconds.
    static constexpr double retentionPeriod = 2'592'000;

    std::optional<std::int64_t> rowID;

    std::string id = "tasks";
    std::string payload;
    Date createdAt;
    Date retentionExpiresAt;

    PersistentTaskIntegration() = default;
    // Made at `now`; retention counts from the state's last refresh, or from `now` when it was never
    // refreshed. Throws json::EncodingError when the state has no JSON form.
    PersistentTaskIntegration(const TaskIntegrationState& state, Date now);
    // Throws json::DecodingError when the payload is not a state.
    TaskIntegrationState state() const;

    static const EntityDescription& entity();
    static PersistentTaskIntegration read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV4

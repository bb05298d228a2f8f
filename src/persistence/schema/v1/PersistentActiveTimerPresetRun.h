#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct ActiveTimerPresetRun;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// The preset run in progress, stored whole as JSON. `id` and `startedAt` are only copies of the
// run's own; reading uses the payload alone.
struct PersistentActiveTimerPresetRun {
    std::optional<std::int64_t> rowID;

    UUID id;
    std::string runData;
    Date startedAt;

    PersistentActiveTimerPresetRun() = default;
    // Throws json::EncodingError when the run has no JSON form.
    explicit PersistentActiveTimerPresetRun(const ActiveTimerPresetRun& run);
    // Throws json::DecodingError when the payload is not a run.
    ActiveTimerPresetRun activeTimerPresetRun() const;

    static const EntityDescription& entity();
    static PersistentActiveTimerPresetRun read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV1

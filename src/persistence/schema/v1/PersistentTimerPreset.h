#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct TimerPreset;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// One timer preset, field for field. The row keeps what it is given; the preset's limits are
// applied by the store when it saves and again when it loads.
struct PersistentTimerPreset {
    std::optional<std::int64_t> rowID;

    UUID id;
    std::string name;
    std::int64_t focusMinutes = 0;
    std::int64_t breakMinutes = 0;
    std::int64_t roundCount = 0;
    UUID projectID;
    std::string worldID;
    std::string treeSpeciesID;
    std::optional<std::string> focusIntention;
    std::int64_t sortOrder = 0;
    Date createdAt;
    Date updatedAt;

    PersistentTimerPreset() = default;
    explicit PersistentTimerPreset(const TimerPreset& preset);
    // The stored values as they are, not yet normalised.
    TimerPreset timerPreset() const;

    static const EntityDescription& entity();
    static PersistentTimerPreset read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV1

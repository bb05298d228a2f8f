#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include "model/session/SessionKind.h"
#include "model/session/SessionStatus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {
struct FocusSession;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// The stored form of one FocusSession, one row per session id. Writing copies the record as it
// is; every repair of missing, blank or unknown values happens when it is read back.
struct PersistentFocusSession {
    std::optional<std::int64_t> rowID;

    UUID id;
    std::optional<UUID> projectId;
    std::optional<std::string> worldID;
    Date startedAt;
    std::optional<Date> endedAt;
    std::string kindRawValue;
    double plannedDurationSeconds = 0;
    std::optional<double> runtimeDurationSeconds;
    std::optional<std::string> rewardTreeSpeciesID;
    std::optional<std::string> focusIntention;
    std::optional<UUID> timerPresetID;
    std::optional<UUID> timerPresetRunID;
    std::optional<std::string> timerPresetName;
    std::optional<std::int64_t> timerPresetRound;
    std::optional<std::int64_t> timerPresetRoundCount;
    double actualDurationSeconds = 0;
    std::optional<Date> lastStartedAt;
    std::string statusRawValue;
    std::optional<UUID> generatedObjectId;

    PersistentFocusSession() = default;
    explicit PersistentFocusSession(const FocusSession& session);
    FocusSession focusSession() const;

    // How stored raw values read: an unknown kind as focus, an unknown status as cancelled.
    static SessionKind kind(std::string_view rawValue);
    static SessionStatus status(std::string_view rawValue);

    static const EntityDescription& entity();
    static PersistentFocusSession read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV1

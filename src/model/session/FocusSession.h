#pragma once

#include "model/session/SessionKind.h"
#include "model/session/SessionStatus.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// One timed focus session or break. Its nominal length `plannedDurationSeconds` elapses over the
// wall-clock length `runtimeDurationSeconds`; elapsed time is folded into `actualDurationSeconds`
// whenever the session stops running.
struct FocusSession {
    UUID id;
    std::optional<UUID> projectId;
    std::string worldID = "tannewyk";
    Date startedAt;
    std::optional<Date> endedAt;
    SessionKind kind = SessionKind::focus;
    double plannedDurationSeconds = 1;
    double runtimeDurationSeconds = 1;
    std::optional<std::string> rewardTreeSpeciesID;
    std::optional<std::string> focusIntention;
    std::optional<UUID> timerPresetID;
    std::optional<UUID> timerPresetRunID;
    std::optional<std::string> timerPresetName;
    std::optional<std::int64_t> timerPresetRound;
    std::optional<std::int64_t> timerPresetRoundCount;
    double actualDurationSeconds = 0;
    std::optional<Date> lastStartedAt;
    SessionStatus status = SessionStatus::running;
    std::optional<UUID> generatedObjectId;

    bool operator==(const FocusSession&) const = default;

    static FocusSession fromJSON(const Json& json);
    Json toJSON() const;

    // Running with a start of the current stretch; a running record without one counts as stopped.
    bool runs() const;
    // Seconds of the nominal length elapsed at `now` while running (may be negative when the clock
    // was set back).
    double elapsedSeconds(Date now) const;

    // 0…1.
    double progress(Date now) const;
    // ≥ 0.
    double remainingSeconds(Date now) const;
    // Only for a running session; does not depend on the moment asked.
    std::optional<Date> expectedEndDate() const;
};

} // namespace orvane

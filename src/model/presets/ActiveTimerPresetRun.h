#pragma once

#include "model/presets/TimerPresetRunPhase.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

struct TimerPreset;
struct TimerPresetLaunch;
struct TimerPresetRunStep;

// The one preset run under way: a copy of the preset, so later edits do not reach it.
struct ActiveTimerPresetRun {
    UUID id;
    UUID sourcePresetID;
    std::string presetName;
    std::int64_t focusMinutes = 1;
    std::int64_t breakMinutes = 1;
    std::int64_t roundCount = 1;
    UUID projectID;
    std::string worldID = "tannewyk";
    std::string treeSpeciesID = "oak";
    std::optional<std::string> focusIntention;
    Date startedAt;
    std::int64_t currentRound = 1;
    TimerPresetRunPhase phase = TimerPresetRunPhase::focus;
    std::optional<UUID> currentSessionID;

    bool operator==(const ActiveTimerPresetRun&) const = default;

    static ActiveTimerPresetRun fromJSON(const Json& json);
    Json toJSON() const;

    // "Focus 2 of 4", "Break 2 of 4", "Focus 3 of 4 ready".
    std::string phaseTitle() const;

    // The run made at a successful start: round 1 in focus, with the first focus session.
    static ActiveTimerPresetRun start(const TimerPreset& preset, const TimerPresetLaunch& launch, UUID runID,
                                      Date now, UUID firstFocusSessionID);

    // The phase rules. A step that fits no rule is refused and leaves the run as it was.
    TimerPresetRunStep focusCompleted(UUID breakSessionID) const;
    // The break completed or was skipped.
    TimerPresetRunStep breakEnded() const;
    TimerPresetRunStep nextFocusStarted(UUID focusSessionID) const;
};

// The outcome of one phase step: the run to keep (`advanced`, or `refused` with the run
// unchanged), or none when the run is over.
struct TimerPresetRunStep {
    enum class Outcome { advanced, finished, refused };
    Outcome outcome = Outcome::refused;
    std::optional<ActiveTimerPresetRun> run;

    bool operator==(const TimerPresetRunStep&) const = default;
};

} // namespace orvane

#pragma once

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

struct TimerPreset;

// The user's one-off changes to the next start of a preset. An absent intention here means no
// intention, not the preset's.
struct TimerPresetLaunchDraft {
    UUID presetID;
    std::optional<UUID> projectID{};
    std::optional<std::string> worldID{};
    std::optional<std::string> treeSpeciesID{};
    std::optional<std::string> focusIntention{};
    std::optional<std::int64_t> focusMinutes{};

    bool operator==(const TimerPresetLaunchDraft&) const = default;

    static TimerPresetLaunchDraft fromJSON(const Json& json);
    Json toJSON() const;

    // As the timer surfaces write it: a blank world becomes the default world and the intention is
    // normalised (empty becomes absent).
    TimerPresetLaunchDraft normalized() const;
};

// What a preset start uses once a launch draft has been applied.
struct TimerPresetLaunch {
    UUID projectID;
    std::string worldID;   // trimmed; a blank world is the default world
    std::string treeSpeciesID;
    std::optional<std::string> focusIntention;
    std::int64_t focusMinutes = 1;
    std::int64_t breakMinutes = 1;
    std::int64_t roundCount = 1;

    bool operator==(const TimerPresetLaunch&) const = default;

    // The draft applies only when it names `preset`, in its normal form; its focus minutes are
    // clamped to 1…180 and its intention replaces the preset's even when absent. Break minutes and
    // rounds always come from the preset.
    static TimerPresetLaunch resolve(const TimerPreset& preset, const std::optional<TimerPresetLaunchDraft>& draft);
};

} // namespace orvane

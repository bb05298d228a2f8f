#pragma once

// The user's timer settings for plain focus sessions: durations, long-break rhythm, the species
// new sessions plant, automatic transitions and sound signals. Persistence sanitises the stored
// record when loading it and before every save.

#include "platform/foundation/JsonFwd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct ForestTheme;

struct PomodoroSettings {
    std::int64_t focusMinutes = 25;
    std::int64_t shortBreakMinutes = 5;
    std::int64_t longBreakMinutes = 15;
    std::int64_t longBreakInterval = 4; // focus sessions before a long break
    std::string selectedTreeSpeciesID = "oak";
    bool autoStartBreak = false;
    bool autoStartFocus = false;
    std::int64_t chimeIntervalMinutes = 0; // 0: off
    bool nagAlarmEnabled = false;
    bool completionSoundEnabled = true;
    std::int64_t nagAlarmRepeatCount = 10;
    std::int64_t nagAlarmIntervalSeconds = 30;

    bool operator==(const PomodoroSettings&) const = default;

    // The choices the settings pages offer.
    static const std::vector<std::int64_t>& chimeIntervalOptions();    // 0, 5, 10, 15 minutes
    static const std::vector<std::int64_t>& nagAlarmIntervalOptions(); // 15, 30, 60 seconds

    // A copy within the limits: minutes 1…180, 1…60, 1…90; interval 1…12; repeats 1…20; intervals
    // outside the options fall back to off (chime) or 30 s (alarm); a species the active theme does
    // not list becomes "oak". Idempotent for one theme.
    PomodoroSettings sanitized() const;
    PomodoroSettings sanitized(const ForestTheme& theme) const;

    // All twelve keys required; nothing is defaulted or clamped on reading.
    static PomodoroSettings fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

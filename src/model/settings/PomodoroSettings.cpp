/*
 * Moves the timer settings between a record and JSON and, as a separate step, pulls a record
 * within its limits. fromJSON copies what it reads, so its result can hold out-of-range numbers or
 * an unlisted species until sanitized() has run on it. The overload without arguments only
 * supplies the active theme; the clamping, option checks and species fallback all happen in the
 * one that takes a theme.
 */
#include "model/settings/PomodoroSettings.h"

#include "platform/foundation/Json.h"
#include "world/theme/ForestTheme.h"

#include <algorithm>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

namespace {
bool isOption(std::int64_t value, const std::vector<std::int64_t>& options) {
    return std::find(options.begin(), options.end(), value) != options.end();
}
} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<std::int64_t>& PomodoroSettings::chimeIntervalOptions() {
    static const std::vector<std::int64_t> options{0, 5, 10, 15};
    return options;
}

// sanitized() falls back to 30, so 30 has to remain one of these choices.
const std::vector<std::int64_t>& PomodoroSettings::nagAlarmIntervalOptions() {
    static const std::vector<std::int64_t> options{15, 30, 60};
    return options;
}

PomodoroSettings PomodoroSettings::sanitized() const { return sanitized(ForestTheme::active()); }

// Works on a copy and leaves this object unchanged. Free-running numbers move to the nearest
// limit: focusMinutes 0 becomes 1 and 500 becomes 180.
PomodoroSettings PomodoroSettings::sanitized(const ForestTheme& theme) const {
    PomodoroSettings s = *this;
    s.focusMinutes = std::clamp<std::int64_t>(focusMinutes, 1, 180);
    s.shortBreakMinutes = std::clamp<std::int64_t>(shortBreakMinutes, 1, 60);
    s.longBreakMinutes = std::clamp<std::int64_t>(longBreakMinutes, 1, 90);
    s.longBreakInterval = std::clamp<std::int64_t>(longBreakInterval, 1, 12);
    // Listed as the theme's species are looked up, in any canonically equivalent spelling; the id
    // stays as it was chosen.
    if (!theme.species(selectedTreeSpeciesID)) s.selectedTreeSpeciesID = "oak";
    // Option values are matched exactly, not rounded: a chime interval of 7 turns the chime off
    // instead of moving to 5, and an alarm interval of 45 seconds becomes 30.
    if (!isOption(chimeIntervalMinutes, chimeIntervalOptions())) s.chimeIntervalMinutes = 0;
    s.nagAlarmRepeatCount = std::clamp<std::int64_t>(nagAlarmRepeatCount, 1, 20);
    if (!isOption(nagAlarmIntervalSeconds, nagAlarmIntervalOptions())) s.nagAlarmIntervalSeconds = 30;
    return s;
}

// The key texts must stay the same as in toJSON(). Another key read as required would make records
// saved without it unreadable.
PomodoroSettings PomodoroSettings::fromJSON(const Json& json) {
    ObjectReader r(json, "PomodoroSettings");
    PomodoroSettings s;
    s.focusMinutes = r.required<std::int64_t>("focusMinutes");
    s.shortBreakMinutes = r.required<std::int64_t>("shortBreakMinutes");
    s.longBreakMinutes = r.required<std::int64_t>("longBreakMinutes");
    s.longBreakInterval = r.required<std::int64_t>("longBreakInterval");
    s.selectedTreeSpeciesID = r.required<std::string>("selectedTreeSpeciesID");
    s.autoStartBreak = r.required<bool>("autoStartBreak");
    s.autoStartFocus = r.required<bool>("autoStartFocus");
    s.chimeIntervalMinutes = r.required<std::int64_t>("chimeIntervalMinutes");
    s.nagAlarmEnabled = r.required<bool>("nagAlarmEnabled");
    s.completionSoundEnabled = r.required<bool>("completionSoundEnabled");
    s.nagAlarmRepeatCount = r.required<std::int64_t>("nagAlarmRepeatCount");
    s.nagAlarmIntervalSeconds = r.required<std::int64_t>("nagAlarmIntervalSeconds");
    return s;
}

Json PomodoroSettings::toJSON() const {
    return ObjectWriter("PomodoroSettings")
        .set("focusMinutes", focusMinutes)
        .set("shortBreakMinutes", shortBreakMinutes)
        .set("longBreakMinutes", longBreakMinutes)
        .set("longBreakInterval", longBreakInterval)
        .set("selectedTreeSpeciesID", selectedTreeSpeciesID)
        .set("autoStartBreak", autoStartBreak)
        .set("autoStartFocus", autoStartFocus)
        .set("chimeIntervalMinutes", chimeIntervalMinutes)
        .set("nagAlarmEnabled", nagAlarmEnabled)
        .set("completionSoundEnabled", completionSoundEnabled)
        .set("nagAlarmRepeatCount", nagAlarmRepeatCount)
        .set("nagAlarmIntervalSeconds", nagAlarmIntervalSeconds)
        .take();
}

} // namespace orvane

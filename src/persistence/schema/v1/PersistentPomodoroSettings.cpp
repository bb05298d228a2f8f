/*
 * Moves the timer settings between the model and their stored row. Saving goes through the
 * constructor, which sanitises first, and then write(); loading goes through read() and
 * pomodoroSettings(), which fill gaps but apply no limits, so the result still has to be sanitised
 * by the caller. read() and write() match columns by position, in the order of entity().
 */
#include "persistence/schema/v1/PersistentPomodoroSettings.h"

#include "model/settings/PomodoroSettings.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"

namespace orvane::ORVANESchemaV1 {

// The seven columns marked true may be absent from a row, and their fields are optional to match.
// Built on the first call and shared afterwards.
const EntityDescription& PersistentPomodoroSettings::entity() {
    static const EntityDescription description{
        "PersistentPomodoroSettings",
        {
            {"focusMinutes", AttributeType::integer},
            {"shortBreakMinutes", AttributeType::integer},
            {"longBreakMinutes", AttributeType::integer},
            {"longBreakInterval", AttributeType::integer},
            {"selectedTreeSpeciesID", AttributeType::string},
            {"autoStartBreak", AttributeType::boolean, true},
            {"autoStartFocus", AttributeType::boolean, true},
            {"chimeIntervalMinutes", AttributeType::integer, true},
            {"nagAlarmEnabled", AttributeType::boolean, true},
            {"completionSoundEnabled", AttributeType::boolean, true},
            {"nagAlarmRepeatCount", AttributeType::integer, true},
            {"nagAlarmIntervalSeconds", AttributeType::integer, true},
        }};
    return description;
}

PersistentPomodoroSettings PersistentPomodoroSettings::read(RowReader& row) {
    // Missing required values read as 0 and the empty species; the load's sanitising turns them
    // into the smallest lengths and the fallback species.
    PersistentPomodoroSettings s;
    s.focusMinutes = row.integer().value_or(0);
    s.shortBreakMinutes = row.integer().value_or(0);
    s.longBreakMinutes = row.integer().value_or(0);
    s.longBreakInterval = row.integer().value_or(0);
    s.selectedTreeSpeciesID = row.string().value_or("");
    // From here on absence is kept instead of being replaced, so that pomodoroSettings() can tell
    // a value never stored from a stored false or 0.
    s.autoStartBreak = row.boolean();
    s.autoStartFocus = row.boolean();
    s.chimeIntervalMinutes = row.integer();
    s.nagAlarmEnabled = row.boolean();
    s.completionSoundEnabled = row.boolean();
    s.nagAlarmRepeatCount = row.integer();
    s.nagAlarmIntervalSeconds = row.integer();
    return s;
}

// Four integers in a row open the list and two close it, so a swapped pair would compile and store
// each value under the other's name.
void PersistentPomodoroSettings::write(RowWriter& row) const {
    row.integer(focusMinutes);
    row.integer(shortBreakMinutes);
    row.integer(longBreakMinutes);
    row.integer(longBreakInterval);
    row.string(selectedTreeSpeciesID);
    row.boolean(autoStartBreak);
    row.boolean(autoStartFocus);
    row.integer(chimeIntervalMinutes);
    row.boolean(nagAlarmEnabled);
    row.boolean(completionSoundEnabled);
    row.integer(nagAlarmRepeatCount);
    row.integer(nagAlarmIntervalSeconds);
}

// Works on a sanitised copy and leaves the caller's settings untouched. Assigning plain values to
// the optional fields makes them present, so a row saved from here no longer depends on the
// defaults in pomodoroSettings().
PersistentPomodoroSettings::PersistentPomodoroSettings(const PomodoroSettings& settings) {
    PomodoroSettings s = settings.sanitized();
    focusMinutes = s.focusMinutes;
    shortBreakMinutes = s.shortBreakMinutes;
    longBreakMinutes = s.longBreakMinutes;
    longBreakInterval = s.longBreakInterval;
    selectedTreeSpeciesID = s.selectedTreeSpeciesID;
    autoStartBreak = s.autoStartBreak;
    autoStartFocus = s.autoStartFocus;
    chimeIntervalMinutes = s.chimeIntervalMinutes;
    nagAlarmEnabled = s.nagAlarmEnabled;
    completionSoundEnabled = s.completionSoundEnabled;
    nagAlarmRepeatCount = s.nagAlarmRepeatCount;
    nagAlarmIntervalSeconds = s.nagAlarmIntervalSeconds;
}

// The defaults below replace absent values only: a stored repeat count of 0 stays 0, while a
// missing one becomes 10.
PomodoroSettings PersistentPomodoroSettings::pomodoroSettings() const {
    PomodoroSettings s;
    s.focusMinutes = focusMinutes;
    s.shortBreakMinutes = shortBreakMinutes;
    s.longBreakMinutes = longBreakMinutes;
    s.longBreakInterval = longBreakInterval;
    s.selectedTreeSpeciesID = selectedTreeSpeciesID;
    s.autoStartBreak = autoStartBreak.value_or(false);
    s.autoStartFocus = autoStartFocus.value_or(false);
    s.chimeIntervalMinutes = chimeIntervalMinutes.value_or(0);
    s.nagAlarmEnabled = nagAlarmEnabled.value_or(false);
    // The one switch that defaults to on; a row without this column's value plays the completion
    // sound, and only a stored false turns it off.
    s.completionSoundEnabled = completionSoundEnabled.value_or(true);
    // The alarm's count and interval get usable values even though the alarm itself defaults to
    // off, so switching it on later finds 10 repeats, 30 seconds apart.
    s.nagAlarmRepeatCount = nagAlarmRepeatCount.value_or(10);
    s.nagAlarmIntervalSeconds = nagAlarmIntervalSeconds.value_or(30);
    return s;
}

} // namespace orvane::ORVANESchemaV1

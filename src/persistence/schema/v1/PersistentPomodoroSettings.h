#pragma once

#include "persistence/store/EntityDescription.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct PomodoroSettings;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// The timer settings; a single row. Rows the program writes hold all twelve values; older rows
// may lack the seven optional ones, which then read as their defaults.
struct PersistentPomodoroSettings {
    std::optional<std::int64_t> rowID;

    std::int64_t focusMinutes = 0;
    std::int64_t shortBreakMinutes = 0;
    std::int64_t longBreakMinutes = 0;
    std::int64_t longBreakInterval = 0;
    std::string selectedTreeSpeciesID;
    std::optional<bool> autoStartBreak;
    std::optional<bool> autoStartFocus;
    std::optional<std::int64_t> chimeIntervalMinutes;
    std::optional<bool> nagAlarmEnabled;
    std::optional<bool> completionSoundEnabled;
    std::optional<std::int64_t> nagAlarmRepeatCount;
    std::optional<std::int64_t> nagAlarmIntervalSeconds;

    PersistentPomodoroSettings() = default;
    // Made from the sanitised settings, with all twelve values present.
    explicit PersistentPomodoroSettings(const PomodoroSettings& settings);
    // The stored values, the optional ones defaulted, not yet sanitised.
    PomodoroSettings pomodoroSettings() const;

    static const EntityDescription& entity();
    static PersistentPomodoroSettings read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV1

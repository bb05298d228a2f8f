#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct AppPreferences;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// The user's selections and drafts, the reminder, the active world, the preset launch draft and
// two data-version counters; a single row. The reminder and the draft are kept as JSON.
struct PersistentAppPreferences {
    std::optional<std::int64_t> rowID;

    std::optional<UUID> selectedProjectID;
    std::optional<std::string> pendingBreakKindRawValue;
    std::optional<std::string> focusIntentionDraft;
    std::optional<std::string> focusReminderSettingsData;
    std::optional<std::string> activeWorldID;
    std::optional<UUID> selectedTimerPresetID;
    std::optional<std::string> timerPresetLaunchDraftData;
    std::int64_t timerPresetSeedVersion = 0;
    std::int64_t forestProgressVersion = 0;
    bool developmentOneMinuteSessionsEnabled = false;

    PersistentAppPreferences() = default;
    // Payloads that cannot be encoded stay absent.
    explicit PersistentAppPreferences(const AppPreferences& preferences);
    // Never fails: payloads that are absent or do not decode give the defaults.
    AppPreferences appPreferences() const;

    static const EntityDescription& entity();
    static PersistentAppPreferences read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV1

/*
 * Converts the app's preferences to a stored row and back by way of raw column values. The
 * constructor encodes the reminder settings and the launch draft as JSON, and appPreferences()
 * decodes them again; each of the two has its own fallback, so one damaged payload does not cost
 * the other preferences. entity(), read() and write() must go through the ten columns in the same
 * order, since the calls in between carry no column names.
 */
#include "persistence/schema/v1/PersistentAppPreferences.h"

#include "model/settings/AppPreferences.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <exception>

namespace orvane::ORVANESchemaV1 {

using platform::json::dump;
using platform::json::parse;

// The seven attributes flagged true are read into optionals. The three flagged false declare "0",
// which agrees with both DEFAULT 0 in the version 1 table and the fallbacks in read().
const EntityDescription& PersistentAppPreferences::entity() {
    static const EntityDescription description{
        "PersistentAppPreferences",
        {
            {"selectedProjectID", AttributeType::uuid, true},
            {"pendingBreakKindRawValue", AttributeType::string, true},
            {"focusIntentionDraft", AttributeType::string, true},
            {"focusReminderSettingsData", AttributeType::bytes, true},
            {"activeWorldID", AttributeType::string, true},
            {"selectedTimerPresetID", AttributeType::uuid, true},
            {"timerPresetLaunchDraftData", AttributeType::bytes, true},
            {"timerPresetSeedVersion", AttributeType::integer, false, "0"},
            {"forestProgressVersion", AttributeType::integer, false, "0"},
            {"developmentOneMinuteSessionsEnabled", AttributeType::boolean, false, "0"},
        }};
    return description;
}

PersistentAppPreferences PersistentAppPreferences::read(RowReader& row) {
    PersistentAppPreferences p;
    p.selectedProjectID = row.uuid();
    p.pendingBreakKindRawValue = row.string();
    p.focusIntentionDraft = row.string();
    p.focusReminderSettingsData = row.bytes();
    p.activeWorldID = row.string();
    p.selectedTimerPresetID = row.uuid();
    p.timerPresetLaunchDraftData = row.bytes();
    // Missing counters and flag read as their declared defaults; a forest progress version of 0
    // is then raised when the store opens.
    p.timerPresetSeedVersion = row.integer().value_or(0);
    p.forestProgressVersion = row.integer().value_or(0);
    p.developmentOneMinuteSessionsEnabled = row.boolean().value_or(false);
    return p;
}

void PersistentAppPreferences::write(RowWriter& row) const {
    row.uuid(selectedProjectID);
    row.string(pendingBreakKindRawValue);
    row.string(focusIntentionDraft);
    row.bytes(focusReminderSettingsData);
    row.string(activeWorldID);
    row.uuid(selectedTimerPresetID);
    row.bytes(timerPresetLaunchDraftData);
    row.integer(timerPresetSeedVersion);
    row.integer(forestProgressVersion);
    row.boolean(developmentOneMinuteSessionsEnabled);
}

PersistentAppPreferences::PersistentAppPreferences(const AppPreferences& preferences)
    : selectedProjectID(preferences.selectedProjectID),
      focusIntentionDraft(preferences.focusIntentionDraft),
      activeWorldID(preferences.activeWorldID),
      selectedTimerPresetID(preferences.selectedTimerPresetID),
      timerPresetSeedVersion(preferences.timerPresetSeedVersion),
      forestProgressVersion(preferences.forestProgressVersion),
      developmentOneMinuteSessionsEnabled(preferences.developmentOneMinuteSessionsEnabled) {
    if (preferences.pendingBreakKind) pendingBreakKindRawValue = std::string(toString(*preferences.pendingBreakKind));
    // Reminder settings that cannot be encoded leave their column empty instead of stopping the
    // whole save; they then read back as the defaults. The draft has a try block of its own, so it
    // is still encoded after a failure here.
    try {
        focusReminderSettingsData = dump(preferences.focusReminderSettings.normalized().toJSON());
    } catch (const std::exception&) {
    }
    // If encoding the draft fails, the column stays empty, which reads back just like null: no
    // draft.
    try {
        // The optional itself is encoded: no draft is the JSON literal null.
        timerPresetLaunchDraftData =
            preferences.timerPresetLaunchDraft ? dump(preferences.timerPresetLaunchDraft->toJSON()) : "null";
    } catch (const std::exception&) {
    }
}

// Damaged JSON in either payload does not throw from here; the part concerned falls back and the
// rest is still returned.
AppPreferences PersistentAppPreferences::appPreferences() const {
    AppPreferences p;
    p.selectedProjectID = selectedProjectID;
    p.pendingBreakKind = pendingBreakKindRawValue ? sessionKindFromString(*pendingBreakKindRawValue) : std::nullopt;
    p.focusIntentionDraft = focusIntentionDraft.value_or("");
    if (focusReminderSettingsData) {
        try {
            // Normalised on the way out as well as in, so a row whose values were stored in
            // another form still gives normalised settings.
            p.focusReminderSettings = FocusReminderSettings::fromJSON(parse(*focusReminderSettingsData)).normalized();
        } catch (const std::exception&) {
            p.focusReminderSettings = FocusReminderSettings{};
        }
    }
    // Trimming comes before the test for empty, so an id made only of spaces gets the same
    // fallback world as a missing one.
    p.activeWorldID = platform::text::trimmed(activeWorldID.value_or(""));
    if (p.activeWorldID.empty()) p.activeWorldID = "tannewyk";
    p.selectedTimerPresetID = selectedTimerPresetID;
    if (timerPresetLaunchDraftData) {
        try {
            auto json = parse(*timerPresetLaunchDraftData);
            // A null literal is a valid "no draft" and must not reach fromJSON. A missing column
            // and an unreadable payload end the same way, with the draft unset.
            if (!json.is_null()) p.timerPresetLaunchDraft = TimerPresetLaunchDraft::fromJSON(json);
        } catch (const std::exception&) {
            p.timerPresetLaunchDraft = std::nullopt;
        }
    }
    p.timerPresetSeedVersion = timerPresetSeedVersion;
    p.forestProgressVersion = forestProgressVersion;
    p.developmentOneMinuteSessionsEnabled = developmentOneMinuteSessionsEnabled;
    return p;
}

} // namespace orvane::ORVANESchemaV1

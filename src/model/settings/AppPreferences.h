#pragma once

#include "model/presets/TimerPresetLaunchDraft.h"
#include "model/session/SessionKind.h"
#include "model/settings/FocusReminderSettings.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// The user's current choices that survive a restart. A default-built record holds the defaults,
// which is also what the store gives when none is stored or it cannot be read. Stored field by
// field, with the reminder and the launch draft as JSON.
struct AppPreferences {
    std::optional<UUID> selectedProjectID;
    std::optional<SessionKind> pendingBreakKind;
    std::string focusIntentionDraft;
    FocusReminderSettings focusReminderSettings;
    std::string activeWorldID = "tannewyk";
    std::optional<UUID> selectedTimerPresetID;
    std::optional<TimerPresetLaunchDraft> timerPresetLaunchDraft;
    std::int64_t timerPresetSeedVersion = 0;
    std::int64_t forestProgressVersion = 1;
    bool developmentOneMinuteSessionsEnabled = false;

    bool operator==(const AppPreferences&) const = default;
};

} // namespace orvane

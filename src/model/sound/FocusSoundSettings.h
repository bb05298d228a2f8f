#pragma once

#include "model/sound/FocusSoundKind.h"
#include "model/sound/FocusSoundSource.h"
#include "model/sound/SpotifySoundSettings.h"
#include "model/sound/YouTubeSoundSettings.h"
#include "platform/foundation/JsonFwd.h"

#include <map>
#include <optional>
#include <string>

namespace orvane {

// The user's focus sound choices, kept whole inside the wallpaper settings. A default-built record
// is the default, and what an empty JSON object reads as.
struct FocusSoundSettings {
    bool isEnabled = false;
    bool hasAcknowledgedSetup = false;
    FocusSoundKind noiseKind = FocusSoundKind::forest;
    // Output id → noise level 0…1. An output without an entry has no level: nothing plays on it.
    std::map<std::string, double> levelsByOutput;
    FocusSoundSource source = FocusSoundSource::noise;
    YouTubeSoundSettings youtube;
    SpotifySoundSettings spotify;

    bool operator==(const FocusSoundSettings&) const = default;

    // Every key optional; unknown kind or source strings fall back; levels clamped. A present value
    // of the wrong JSON type fails the whole record.
    static FocusSoundSettings fromJSON(const Json& json);
    // All seven keys.
    Json toJSON() const;

    // Nothing when the output has no stored level; else the level clamped to 0…1 (0 when not
    // finite).
    std::optional<double> level(const std::string& outputID) const;
};

} // namespace orvane

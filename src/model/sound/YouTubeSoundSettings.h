#pragma once

#include "model/sound/YouTubeProgress.h"
#include "platform/foundation/JsonFwd.h"

#include <map>
#include <optional>
#include <string>

namespace orvane {

// The persisted YouTube choices inside the focus sound settings.
struct YouTubeSoundSettings {
    std::string link;                               // canonical watch link, or empty
    bool hasConsented = false;
    std::map<std::string, double> levelsByOutput;   // output id → 0…1
    std::optional<YouTubeProgress> progress;        // never present with an empty link

    bool operator==(const YouTubeSoundSettings&) const = default;

    // Repairs rather than refuses: an unparsable link becomes empty, levels are clamped, a broken
    // checkpoint is dropped. A present link, consent or levels of the wrong JSON type fail.
    static YouTubeSoundSettings fromJSON(const Json& json);
    Json toJSON() const;

    // The player's level on an output: 0 without an output or a stored level, else the stored
    // value clamped to 0…1 (0 when not finite).
    double level(const std::optional<std::string>& outputID) const;
};

// A level brought into 0…1; a value that is not finite becomes 0.
double clampedSoundLevel(double level);

} // namespace orvane

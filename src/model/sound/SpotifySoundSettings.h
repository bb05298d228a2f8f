#pragma once

#include "platform/foundation/JsonFwd.h"

#include <string>

namespace orvane {

// The Spotify part of the focus sound settings. The playlist text is compared as text, not as the
// playlist it names.
struct SpotifySoundSettings {
    std::string playlist;   // the normalised playlist link, or empty
    bool hasConsented = false;

    bool operator==(const SpotifySoundSettings&) const = default;

    // Both keys are required when the object is present.
    static SpotifySoundSettings fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

#pragma once

#include "audio/FocusSoundTexture.h"
#include "model/sound/FocusSoundKind.h"
#include "platform/foundation/UUID.h"

namespace orvane {

// One command to the noise player.
struct FocusSoundPlayback {
    UUID sessionID;                 // the focus session, or a fresh id for a preview
    FocusSoundTexture texture;
    double remainingSeconds = 0;    // until the session or the preview ends
    bool isPaused = false;
    double level = 0;               // 0…1
    FocusSoundKind noiseKind = FocusSoundKind::forest;
    bool isPreview = false;

    bool operator==(const FocusSoundPlayback&) const = default;
};

} // namespace orvane

#pragma once

#include "audio/FocusSoundPlayback.h"

#include <functional>

namespace orvane {

// What the focus sound controller drives: the engine, or a stand-in in tests. Main thread only.
class FocusSoundPlaying {
public:
    virtual ~FocusSoundPlaying() = default;

    // Called after the audio output was reconfigured under a running sound (moved to another
    // device, or failed); the owner stops and plays again.
    std::function<void()> onConfigurationChange;

    // Plays `playback`: a playback of the session already playing only updates it, any other
    // replaces what plays. Throws (FocusSoundEngineError) when the sound cannot start.
    virtual void play(const FocusSoundPlayback& playback) = 0;
    // Immediately: silence now. Otherwise the sound glides out and ends shortly after.
    virtual void stop(bool immediately) = 0;
    // Dips the running sound under a chime; nothing when none plays.
    virtual void duck() = 0;
};

} // namespace orvane

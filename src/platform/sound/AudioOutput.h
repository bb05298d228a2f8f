#pragma once

#include "platform/sound/AudioFormat.h"
#include "platform/sound/AudioSource.h"

namespace orvane::platform::sound {

// One playback stream. Call on the main thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual AudioFormat format() const = 0;
    // Starts pulling from `source` (which must outlive the stream or a `stop`). False when nothing
    // can play (no sound server): the program goes on silently.
    virtual bool start(AudioSource& source) = 0;
    // After it returns, `source` is no longer called.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

} // namespace orvane::platform::sound

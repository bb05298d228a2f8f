#pragma once

#include "platform/sound/AudioFormat.h"
#include "platform/sound/AudioSource.h"

#include <functional>

namespace orvane::platform::sound {

// One playback stream. Call on the main thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual AudioFormat format() const = 0;
    // Starts pulling from `source` (which must outlive the stream or a `stop`). Returns once the
    // stream plays or has failed; false when nothing can play (no sound server, a stream the
    // server refused): the program goes on silently.
    virtual bool start(AudioSource& source) = 0;
    // After it returns, `source` is no longer called.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Called on the main loop when a stream that was playing is moved to another device or fails:
    // what it renders may now be wrong for where it goes, or it no longer plays. A stream that
    // follows the default output to a new device is not reported here: the system's output
    // device changes with it, and that is the one report of the change.
    std::function<void()> onConfigurationChange;
};

} // namespace orvane::platform::sound

#pragma once

#include "platform/observe/Published.h"
#include "platform/sound/AudioOutput.h"

#include <memory>
#include <string>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::sound {

// The sound server: makes playback streams and follows the default output device.
class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    // Never null: where nothing can play, an output whose `start` fails.
    virtual std::unique_ptr<AudioOutput> makeOutput(AudioFormat format) = 0;
    // SHA-256 (hex) of the default output device's name; empty while none is known. Changes are
    // published on the main run loop.
    virtual const Published<std::string>& outputDeviceID() const = 0;
};

// The PulseAudio server when one answers, else a NullAudioSystem. Never null.
std::unique_ptr<AudioSystem> connectAudioSystem(RunLoop& loop);

} // namespace orvane::platform::sound

#pragma once

#include "platform/observe/Published.h"
#include "platform/sound/AudioOutput.h"
#include "platform/sound/AudioRole.h"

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
    virtual std::unique_ptr<AudioOutput> makeOutput(AudioFormat format, AudioRole role = AudioRole::event) = 0;
    // SHA-256 (hex) of the default output device's name; empty while none is known. Changes are
    // published on the main run loop, each after the device's new name.
    virtual const Published<std::string>& outputDeviceID() const = 0;
    // The default output device's description as the desktop shows it; empty when it has none.
    virtual const Published<std::string>& outputDeviceName() const = 0;
};

// The PulseAudio server, connected as soon as it answers and again after it restarted; a
// NullAudioSystem only where PulseAudio's client library cannot run. Never null.
std::unique_ptr<AudioSystem> connectAudioSystem(RunLoop& loop);

// The process's one connection, shared by every sound the program makes; made on first use, on
// the main thread, with the main run loop. It lives until the process ends, so every output it
// made may too.
AudioSystem& sharedAudioSystem();

} // namespace orvane::platform::sound

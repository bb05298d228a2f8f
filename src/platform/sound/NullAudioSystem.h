#pragma once

#include "platform/sound/AudioSystem.h"

namespace orvane::platform::sound {

// No sound server: outputs that cannot start, and no output device.
class NullAudioSystem final : public AudioSystem {
public:
    std::unique_ptr<AudioOutput> makeOutput(AudioFormat format) override;
    const Published<std::string>& outputDeviceID() const override { return deviceID_; }

private:
    Published<std::string> deviceID_;
};

} // namespace orvane::platform::sound

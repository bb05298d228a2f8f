#pragma once

#include "platform/sound/AudioSystem.h"

namespace orvane::platform::sound {

// No sound server: outputs that cannot start, and no output device.
class NullAudioSystem final : public AudioSystem {
public:
    std::unique_ptr<AudioOutput> makeOutput(AudioFormat format, AudioRole role = AudioRole::event) override;
    const Published<std::string>& outputDeviceID() const override { return deviceID_; }
    const Published<std::string>& outputDeviceName() const override { return deviceName_; }

private:
    Published<std::string> deviceID_;
    Published<std::string> deviceName_;
};

} // namespace orvane::platform::sound

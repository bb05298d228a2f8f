#pragma once

#include "platform/sound/AudioSystem.h"

namespace orvane::platform::sound {

// PulseAudio (or a server speaking its protocol) through a threaded main loop. Streams render on
// its thread; the default sink and its description are followed through the server's change
// events.
class PulseAudioSystem final : public AudioSystem {
public:
    struct Options {
        // Empty: the default server. Never spawns one.
        std::string server;
        // The name the desktop's sound settings show for us.
        std::string applicationName = "ORVANE";
        // Seconds to wait for the server to accept us.
        double connectTimeout = 5;
    };

    // Waits until the server accepts us; null when none does.
    static std::unique_ptr<PulseAudioSystem> connect(RunLoop& loop);
    static std::unique_ptr<PulseAudioSystem> connect(RunLoop& loop, Options options);
    ~PulseAudioSystem() override;
    PulseAudioSystem(const PulseAudioSystem&) = delete;
    PulseAudioSystem& operator=(const PulseAudioSystem&) = delete;

    std::unique_ptr<AudioOutput> makeOutput(AudioFormat format, AudioRole role = AudioRole::event) override;
    const Published<std::string>& outputDeviceID() const override { return deviceID_; }
    const Published<std::string>& outputDeviceName() const override { return deviceName_; }

    struct Impl;

private:
    PulseAudioSystem(std::shared_ptr<Impl> impl, RunLoop& loop);
    std::shared_ptr<Impl> impl_;
    RunLoop& loop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Published<std::string> deviceID_;
    Published<std::string> deviceName_;
};

} // namespace orvane::platform::sound

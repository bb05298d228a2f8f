#pragma once

#include "platform/sound/AudioSystem.h"

namespace orvane::platform::sound {

// PulseAudio (or a server speaking its protocol) through a threaded main loop. Streams render on
// its thread; the default sink and its description are followed through the server's change
// events. A server that is not there yet, or that goes away, is connected to once it comes: at a
// login the program may start before the server, and a server restarts when its user or the
// desktop asks. Where the server listens on a socket of this machine (the user's own, the
// system's, or one PULSE_SERVER names), its folder is watched and nothing is asked of the server
// until its socket comes (SoundServerWatch); a server elsewhere is tried again and again, at first
// within a quarter of a second and at most five seconds apart. Streams of the old connection fail
// (and report it); the next start makes its stream on the new one.
class PulseAudioSystem final : public AudioSystem {
public:
    struct Options {
        // Empty: the default server. Never spawns one.
        std::string server;
        // The name the desktop's sound settings show for us.
        std::string applicationName = "ORVANE";
        // Seconds `connect` waits for the server to accept us or refuse.
        double connectTimeout = 5;
        // False: a server's sockets are looked at every few seconds, as where no inotify
        // instance can be had.
        bool watchesWithInotify = true;
    };

    // Returns once the server has accepted or refused us, or after the time-out; null only when
    // PulseAudio's client library cannot run. Connects on its own from then on.
    static std::unique_ptr<PulseAudioSystem> connect(RunLoop& loop);
    static std::unique_ptr<PulseAudioSystem> connect(RunLoop& loop, Options options);
    ~PulseAudioSystem() override;
    PulseAudioSystem(const PulseAudioSystem&) = delete;
    PulseAudioSystem& operator=(const PulseAudioSystem&) = delete;

    std::unique_ptr<AudioOutput> makeOutput(AudioFormat format, AudioRole role = AudioRole::event) override;
    const Published<std::string>& outputDeviceID() const override { return deviceID_; }
    const Published<std::string>& outputDeviceName() const override { return deviceName_; }
    // The server has accepted us and not gone away since.
    bool isConnected() const;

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

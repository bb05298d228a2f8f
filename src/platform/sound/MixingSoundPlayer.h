#pragma once

#include "platform/sound/AudioOutput.h"
#include "platform/sound/SoundPlayer.h"

#include <memory>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::sound {

// Plays sounds by mixing them into one output stream, started on the first play and stopped once
// everything has played out. The main thread talks to the audio thread through a lock-free
// mailbox; sample buffers are never freed while the stream may read them.
class MixingSoundPlayer final : public SoundPlayer {
public:
    struct Options {
        // Where the desktop's named sounds are looked up.
        std::filesystem::path systemSoundFolder = "/usr/share/sounds/freedesktop/stereo";
        // How often the player checks, while playing, whether the stream can stop.
        double idleCheckInterval = 2;
    };

    // `output` renders this player's mix; `loop` runs the idle check.
    MixingSoundPlayer(RunLoop& loop, std::unique_ptr<AudioOutput> output);
    MixingSoundPlayer(RunLoop& loop, std::unique_ptr<AudioOutput> output, Options options);
    ~MixingSoundPlayer() override;
    MixingSoundPlayer(const MixingSoundPlayer&) = delete;
    MixingSoundPlayer& operator=(const MixingSoundPlayer&) = delete;

    bool load(const std::string& name, const std::filesystem::path& file) override;
    bool isLoaded(const std::string& name) const override;
    bool play(const std::string& name) override;
    bool playSystemSound(const std::string& name) override;
    void stop(const std::string& name) override;

    AudioOutput& output();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::platform::sound

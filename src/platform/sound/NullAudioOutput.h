#pragma once

#include "platform/sound/AudioOutput.h"

#include <vector>

namespace orvane::platform::sound {

// An output without a device (tests, CI, no sound server). Nothing pulls on its own; tests drive
// the source with `pull`, as the audio thread would.
class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(AudioFormat format = {}, bool canStart = true);

    AudioFormat format() const override { return format_; }
    bool start(AudioSource& source) override;
    void stop() override { source_ = nullptr; }
    bool isRunning() const override { return source_ != nullptr; }

    // `frames` frames from the running source; silence when stopped.
    std::vector<float> pull(std::size_t frames);
    int startCount() const { return startCount_; }

private:
    AudioFormat format_;
    bool canStart_;
    AudioSource* source_ = nullptr;
    int startCount_ = 0;
};

} // namespace orvane::platform::sound

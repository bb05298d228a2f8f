#pragma once

#include <cstddef>

namespace orvane::platform::sound {

// What an output pulls its samples from. `render` runs on the audio thread: it must not lock,
// allocate, block or throw, and must fill all `frames` frames (silence when it has nothing).
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void render(float* interleaved, std::size_t frames) noexcept = 0;
};

} // namespace orvane::platform::sound

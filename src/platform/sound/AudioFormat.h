#pragma once

namespace orvane::platform::sound {

// Interleaved 32-bit float samples in -1 … 1.
struct AudioFormat {
    int sampleRate = 48000;
    int channels = 2;
    bool operator==(const AudioFormat&) const = default;
};

} // namespace orvane::platform::sound

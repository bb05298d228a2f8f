#pragma once

#include <optional>
#include <string>

namespace orvane {

namespace platform::sound {
class AudioSystem;
}

// The audio output sounds go to now: the id levels are stored under, and its name.
struct FocusSoundOutput {
    std::string id;     // 64 lowercase hex digits: SHA-256 of the device's own name
    std::string name;

    bool operator==(const FocusSoundOutput&) const = default;

    // The default output of `audio`; none without a sound server or a default device. A device
    // without a description is "Audio output".
    static std::optional<FocusSoundOutput> current(const platform::sound::AudioSystem& audio);
};

} // namespace orvane

#pragma once

#include <filesystem>
#include <string>

namespace orvane::platform::sound {

// Short sounds by name. Each name is one sound: playing it while it still plays restarts it
// rather than overlapping it. Call on the main thread.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Reads `file` (WAV, or anything libsndfile reads) as the sound `name`. False when it cannot be
    // read; nothing is kept then, so a later call tries again.
    virtual bool load(const std::string& name, const std::filesystem::path& file) = 0;
    virtual bool isLoaded(const std::string& name) const = 0;
    // Plays a loaded sound from its start; false when none of that name is loaded.
    virtual bool play(const std::string& name) = 0;
    // Plays one of the desktop's named sounds ("Glass", "Tink", "Ping"); false when the desktop
    // has no sound of that name (then nothing plays).
    virtual bool playSystemSound(const std::string& name) = 0;
    virtual void stop(const std::string& name) = 0;
};

} // namespace orvane::platform::sound

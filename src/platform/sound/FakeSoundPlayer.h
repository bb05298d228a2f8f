#pragma once

#include "platform/sound/SoundPlayer.h"

#include <set>
#include <vector>

namespace orvane::platform::sound {

// Records what is played, for tests. A file loads when it exists and is not in `unreadable`.
class FakeSoundPlayer final : public SoundPlayer {
public:
    std::set<std::string> systemSounds = {"Glass", "Tink", "Ping"};
    std::set<std::filesystem::path> unreadable;

    std::vector<std::string> loads;           // names, every attempt
    std::vector<std::string> played;          // names of loaded sounds
    std::vector<std::string> systemPlayed;    // system sound names
    std::vector<std::string> stopped;

    bool load(const std::string& name, const std::filesystem::path& file) override;
    bool isLoaded(const std::string& name) const override { return loaded_.count(name) > 0; }
    bool play(const std::string& name) override;
    bool playSystemSound(const std::string& name) override;
    void stop(const std::string& name) override { stopped.push_back(name); }

private:
    std::set<std::string> loaded_;
};

} // namespace orvane::platform::sound

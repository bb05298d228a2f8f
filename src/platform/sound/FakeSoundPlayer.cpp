/*
 * Plays nothing: checks whether a sound would load or play and appends its name to the matching
 * list.
 */
#include "platform/sound/FakeSoundPlayer.h"

namespace orvane::platform::sound {

bool FakeSoundPlayer::load(const std::string& name, const std::filesystem::path& file) {
    loads.push_back(name);
    std::error_code error;
    // The overload taking an error code returns false for a missing file instead of throwing.
    if (unreadable.count(file) || !std::filesystem::is_regular_file(file, error)) return false;
    loaded_.insert(name);
    return true;
}

bool FakeSoundPlayer::play(const std::string& name) {
    if (!isLoaded(name)) return false;
    played.push_back(name);
    return true;
}

bool FakeSoundPlayer::playSystemSound(const std::string& name) {
    if (!systemSounds.count(name)) return false;
    systemPlayed.push_back(name);
    return true;
}

} // namespace orvane::platform::sound

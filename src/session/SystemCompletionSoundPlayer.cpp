/*
 * Plays a sound by loading its WAV file into the player on first use, then restarting it by name.
 * The name from `rawValue` ties the steps together: it is the file's stem, the key the player
 * loads under and the key it stops and plays. A load that fails leads to a named desktop sound
 * instead.
 */
#include "session/SystemCompletionSoundPlayer.h"

#include "platform/foundation/Paths.h"
#include "platform/runloop/RunLoop.h"
#include "platform/sound/AudioSystem.h"
#include "platform/sound/MixingSoundPlayer.h"

#include <system_error>

namespace orvane {

namespace {
std::shared_ptr<platform::sound::SoundPlayer> processSoundPlayer() {
    // The shared audio system outlives every output it made: both live until the process ends.
    static std::shared_ptr<platform::sound::SoundPlayer> player = std::make_shared<platform::sound::MixingSoundPlayer>(
        platform::RunLoop::main(), platform::sound::sharedAudioSystem().makeOutput(platform::sound::AudioFormat{}));
    return player;
}

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}
} // namespace

std::string_view SystemCompletionSoundPlayer::rawValue(Sound sound) {
    switch (sound) {
    case Sound::completion: return "kestrune-completion";
    case Sound::chime: return "kestrune-gentle-chime";
    case Sound::nag: return "kestrune-nag-alarm";
    }
    return "kestrune-completion";
}

std::optional<SystemCompletionSoundPlayer::Sound> SystemCompletionSoundPlayer::soundFromRawValue(std::string_view text) {
    // Searching through `rawValue` keeps both directions in step, but a new sound must be added to
    // this list too. The match is exact, and unknown text gives nothing.
    for (auto sound : {Sound::completion, Sound::chime, Sound::nag})
        if (rawValue(sound) == text) return sound;
    return std::nullopt;
}

SystemCompletionSoundPlayer::SystemCompletionSoundPlayer(std::shared_ptr<platform::sound::SoundPlayer> player,
                                                         std::optional<std::filesystem::path> resourceDirectory)
    : player_(player ? std::move(player) : processSoundPlayer()),
      resources_(resourceDirectory ? *resourceDirectory : platform::paths::resourceDirectory()) {}

bool SystemCompletionSoundPlayer::load(Sound sound) {
    // A cached sound skips the disk, so a file replaced after its first load is not read again.
    if (cache_.count(sound)) return true;
    std::string file = std::string(rawValue(sound)) + ".wav";
    std::filesystem::path path = resources_ / file;
    // If neither place has the file, `path` ends as the nested one and the next test fails.
    if (!isFile(path)) path = resources_ / "Resources" / "Sounds" / file;
    if (!isFile(path)) return false;
    if (!player_->load(std::string(rawValue(sound)), path)) return false;
    // Reached only after the player took the file, so a failed load leaves no entry behind.
    cache_.insert(sound);
    return true;
}

void SystemCompletionSoundPlayer::play(Sound sound, const char* fallback) {
    if (!load(sound)) {
        player_->playSystemSound(fallback);
        return;
    }
    // The same sound object again: a sound still playing is stopped and starts from the beginning.
    std::string name(rawValue(sound));
    // Stopping comes first, so that a repeated request starts the sound over.
    player_->stop(name);
    player_->play(name);
}

} // namespace orvane

#pragma once

// The program's three short sounds, read from WAV files among its resources (at the top of the
// resource folder, else under "Resources/Sounds"), with a named desktop sound in place of a file
// that is missing or unreadable. One sound per name: a chime asked for while the last one still
// plays starts it again rather than doubling it.

#include "platform/sound/SoundPlayer.h"
#include "session/CompletionSoundPlayer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

namespace orvane {

class SystemCompletionSoundPlayer final : public CompletionSoundPlayer {
public:
    enum class Sound { completion, chime, nag };

    // "kestrune-completion", "kestrune-gentle-chime", "kestrune-nag-alarm".
    static std::string_view rawValue(Sound sound);
    static std::optional<Sound> soundFromRawValue(std::string_view text);

    // Null arguments take the process's own player (made on first use, on the main thread) and the
    // program's resource folder.
    explicit SystemCompletionSoundPlayer(std::shared_ptr<platform::sound::SoundPlayer> player = nullptr,
                                         std::optional<std::filesystem::path> resourceDirectory = std::nullopt);

    void playCompletion() override { play(Sound::completion, "Glass"); }
    void playChime() override { play(Sound::chime, "Tink"); }
    void playNagAlarm() override { play(Sound::nag, "Ping"); }

    // The sounds read so far; a sound whose file could not be read is tried again next time.
    const std::set<Sound>& cache() const { return cache_; }

private:
    void play(Sound sound, const char* fallback);
    bool load(Sound sound);

    std::shared_ptr<platform::sound::SoundPlayer> player_;
    std::filesystem::path resources_;
    std::set<Sound> cache_;
};

} // namespace orvane

#pragma once

#include "platform/sound/AudioFormat.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace orvane::platform::sound {

// Reads a sound file with libsndfile and converts it to `format`: channels mapped (mono spread to
// every channel, several mixed down to one) and the rate changed by linear interpolation.
// None when the file cannot be read or holds no sound.
std::optional<std::vector<float>> decodeSoundFile(const std::filesystem::path& file, AudioFormat format);

// The desktop sound theme's file for a named sound ("Glass", "Tink", "Ping", …) under
// `themeFolder` (the freedesktop theme's stereo folder); none when there is no such name or file.
std::optional<std::filesystem::path> systemSoundFile(const std::string& name, const std::filesystem::path& themeFolder);

} // namespace orvane::platform::sound

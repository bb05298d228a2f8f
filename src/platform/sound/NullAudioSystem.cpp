/*
 * Makes outputs that refuse to start, so callers need no separate path for silence.
 */
#include "platform/sound/NullAudioSystem.h"

#include "platform/sound/NullAudioOutput.h"

namespace orvane::platform::sound {

std::unique_ptr<AudioOutput> NullAudioSystem::makeOutput(AudioFormat format, AudioRole) {
    return std::make_unique<NullAudioOutput>(format, false);
}

} // namespace orvane::platform::sound

/*
 * Asks the audio system for the default device's id first, and treats an empty one as no output
 * without reading the name.
 */
#include "audio/FocusSoundOutput.h"

#include "platform/sound/AudioSystem.h"

namespace orvane {

std::optional<FocusSoundOutput> FocusSoundOutput::current(const platform::sound::AudioSystem& audio) {
    const std::string& id = audio.outputDeviceID().get();
    if (id.empty()) return std::nullopt;
    const std::string& name = audio.outputDeviceName().get();
    return FocusSoundOutput{id, name.empty() ? "Audio output" : name};
}

} // namespace orvane

/*
 * Holds a pointer to the source while started, and renders from it only when pull is called, on
 * the caller's thread.
 */
#include "platform/sound/NullAudioOutput.h"

namespace orvane::platform::sound {

NullAudioOutput::NullAudioOutput(AudioFormat format, bool canStart) : format_(format), canStart_(canStart) {}

bool NullAudioOutput::start(AudioSource& source) {
    // Counted before the check, so refused starts are included.
    ++startCount_;
    if (!canStart_) return false;
    source_ = &source;
    return true;
}

std::vector<float> NullAudioOutput::pull(std::size_t frames) {
    std::vector<float> samples(frames * static_cast<std::size_t>(format_.channels), 0.0f);
    if (source_) source_->render(samples.data(), frames);
    return samples;
}

} // namespace orvane::platform::sound

#include "audio/FocusSoundEngine.h"

namespace orvane {

void FocusSoundEngine::play(const FocusSoundPlayback& playback) {
    if (!renderer_) renderer_ = std::make_shared<FocusSoundRenderer>();
    playback_ = playback;
}

void FocusSoundEngine::stop(bool) {
    renderer_.reset();
    playback_.reset();
}

} // namespace orvane

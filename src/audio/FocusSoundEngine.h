#pragma once

// The player of the synthesised focus noise. It holds a renderer exactly while noise plays.

#include "audio/FocusSoundPlayback.h"
#include "audio/FocusSoundRenderer.h"

#include <memory>
#include <optional>

namespace orvane {

class FocusSoundEngine {
public:
    virtual ~FocusSoundEngine() = default;

    // Plays (or adjusts) the noise for `playback`.
    virtual void play(const FocusSoundPlayback& playback);
    // Ends the noise; with `immediately` without a fade.
    virtual void stop(bool immediately);

    // The renderer of the noise that plays now, or none.
    std::shared_ptr<FocusSoundRenderer> renderer() const { return renderer_; }
    const std::optional<FocusSoundPlayback>& playback() const { return playback_; }

protected:
    std::shared_ptr<FocusSoundRenderer> renderer_;
    std::optional<FocusSoundPlayback> playback_;
};

} // namespace orvane

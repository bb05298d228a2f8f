#pragma once

// Plays the focus noise: one output stream of the sound system per session, whose source is the
// noise renderer. The same session's commands update the running stream without a break; a
// graceful stop glides to silence and ends the stream shortly after, on the boot clock, so a
// machine that sleeps meanwhile does not keep a silent stream open on waking.

#include "audio/FocusSoundPlaying.h"
#include "audio/FocusSoundRenderer.h"
#include "platform/foundation/UUID.h"
#include "platform/runloop/RunLoop.h"

#include <memory>
#include <optional>

namespace orvane {

namespace platform::sound {
class AudioSystem;
}

class FocusSoundEngine final : public FocusSoundPlaying {
public:
    // The rate the stream asks for; the server's answer is what the noise is rendered at.
    static constexpr int requestedSampleRate = 48000;
    static constexpr double gracefulStopSeconds = 0.3;

    // `audio` and `loop` must outlive the engine.
    FocusSoundEngine(platform::sound::AudioSystem& audio, platform::RunLoop& loop);
    ~FocusSoundEngine() override;
    FocusSoundEngine(const FocusSoundEngine&) = delete;
    FocusSoundEngine& operator=(const FocusSoundEngine&) = delete;

    void play(const FocusSoundPlayback& playback) override;
    void stop(bool immediately) override;
    void duck() override;

    // The running stream's renderer and session; none while idle.
    FocusSoundRenderer* renderer() const;
    std::optional<UUID> sessionID() const;
    // A graceful stop is on its way.
    bool isStopping() const { return stopTask_.isScheduled(); }

    struct Graph;

private:
    void stopImmediately();
    void stopGracefully();

    platform::sound::AudioSystem& audio_;
    platform::RunLoop& loop_;
    std::unique_ptr<Graph> graph_;
    platform::Timer stopTask_;
};

} // namespace orvane

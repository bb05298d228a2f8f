#include "audio/FocusSoundEngine.h"

#include "audio/FocusSoundEngineError.h"
#include "platform/sound/AudioSystem.h"

#include <algorithm>
#include <array>

namespace orvane {

namespace {

// Feeds an interleaved stereo stream from the renderer's two channels, in slices that fit the
// scratch buffers made with it. A stream of any other shape gets silence.
class RendererSource final : public platform::sound::AudioSource {
public:
    RendererSource(FocusSoundRenderer& renderer, int channels) : renderer_(renderer), channels_(channels) {}

    void render(float* interleaved, std::size_t frames) noexcept override {
        if (channels_ != 2) {
            std::fill(interleaved, interleaved + frames * static_cast<std::size_t>(std::max(channels_, 0)), 0.0f);
            return;
        }
        while (frames > 0) {
            const std::size_t n = std::min(frames, FocusSoundRenderer::chunkFrames);
            renderer_.render(n, left_.data(), right_.data());
            for (std::size_t i = 0; i < n; ++i) {
                interleaved[2 * i] = left_[i];
                interleaved[2 * i + 1] = right_[i];
            }
            interleaved += 2 * n;
            frames -= n;
        }
    }

private:
    FocusSoundRenderer& renderer_;
    int channels_;
    std::array<float, FocusSoundRenderer::chunkFrames> left_{};
    std::array<float, FocusSoundRenderer::chunkFrames> right_{};
};

} // namespace

// One running stream. The output is declared last so it is stopped first: nothing pulls from the
// source or the renderer once they go.
struct FocusSoundEngine::Graph {
    UUID sessionID;
    std::unique_ptr<FocusSoundRenderer> renderer;
    std::unique_ptr<RendererSource> source;
    std::unique_ptr<platform::sound::AudioOutput> output;

    ~Graph() {
        if (output) output->stop();
    }
};

FocusSoundEngine::FocusSoundEngine(platform::sound::AudioSystem& audio, platform::RunLoop& loop)
    : audio_(audio), loop_(loop) {}

FocusSoundEngine::~FocusSoundEngine() { stopImmediately(); }

FocusSoundRenderer* FocusSoundEngine::renderer() const { return graph_ ? graph_->renderer.get() : nullptr; }

std::optional<UUID> FocusSoundEngine::sessionID() const {
    return graph_ ? std::optional<UUID>(graph_->sessionID) : std::nullopt;
}

void FocusSoundEngine::play(const FocusSoundPlayback& playback) {
    stopTask_.cancel();
    if (graph_ && graph_->sessionID == playback.sessionID && graph_->output->isRunning()) {
        // The same session: new controls, no break in the sound (and a stop on its way is undone).
        graph_->renderer->apply(playback);
        return;
    }
    stopImmediately();

    auto graph = std::make_unique<Graph>();
    graph->sessionID = playback.sessionID;
    graph->output = audio_.makeOutput(platform::sound::AudioFormat{requestedSampleRate, 2},
                                      platform::sound::AudioRole::music);
    const auto format = graph->output->format();
    // Checked before any renderer exists, so no unusable rate ever reaches the noise.
    if (format.sampleRate <= 0 || format.channels <= 0)
        throw FocusSoundEngineError(FocusSoundEngineError::Reason::unsupportedFormat);
    graph->renderer = std::make_unique<FocusSoundRenderer>(playback.texture.seed, playback.texture.voiceCount,
                                                           static_cast<double>(format.sampleRate),
                                                           playback.texture.cutoff);
    graph->renderer->apply(playback);
    graph->source = std::make_unique<RendererSource>(*graph->renderer, format.channels);
    // The output reports on the main loop and drops its reports once it is stopped, and this
    // engine stops it before it goes.
    graph->output->onConfigurationChange = [this] {
        if (auto handler = onConfigurationChange) handler();
    };
    if (!graph->output->start(*graph->source)) throw FocusSoundEngineError(FocusSoundEngineError::Reason::couldNotStart);
    graph_ = std::move(graph);
}

void FocusSoundEngine::stop(bool immediately) {
    if (immediately) stopImmediately();
    else stopGracefully();
}

void FocusSoundEngine::stopImmediately() {
    stopTask_.cancel();
    graph_.reset();
}

void FocusSoundEngine::stopGracefully() {
    if (!graph_ || stopTask_.isScheduled()) return;
    graph_->renderer->beginStopping();
    stopTask_ = loop_.oneShotOnBootClock(gracefulStopSeconds, [this] { stopImmediately(); });
}

void FocusSoundEngine::duck() {
    if (graph_) graph_->renderer->raiseDuckRevision();
}

} // namespace orvane

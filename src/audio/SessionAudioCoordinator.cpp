#include "audio/SessionAudioCoordinator.h"

#include <stdexcept>

namespace orvane {

SessionAudioCoordinator::SessionAudioCoordinator(FocusSoundController& noiseController,
                                                 std::unique_ptr<YouTubePlaybackController> youtube,
                                                 std::unique_ptr<SpotifyPlaybackController> spotify,
                                                 platform::RunLoop* loop)
    : noise(noiseController),
      youtube_(std::move(youtube)),
      spotify_(spotify ? std::move(spotify) : std::make_unique<SpotifyPlaybackController>()),
      loop_(loop) {
    if (!youtube_) throw std::invalid_argument("SessionAudioCoordinator needs the YouTube controller");
    spotify_->onChange = guarded([this] { spotifyDidChange(); });
}

platform::RunLoop& SessionAudioCoordinator::loop() { return loop_ ? *loop_ : platform::RunLoop::main(); }

void SessionAudioCoordinator::stopNoisePreview() {
    if (!noise.isPreviewing.get()) return;
    noise.stopPreview(false);
    if (noise.onChange) noise.onChange();
}

void SessionAudioCoordinator::apply(const std::optional<FocusSession>& session, double remaining,
                                    std::int64_t trees, const FocusSoundSettings& settings) {
    latest_ = Update{session, remaining, trees, settings};
    // Choosing Spotify again ends a wait for Spotify to let go of its playback.
    if (settings.source == FocusSoundSource::spotify) handoffBlocked_ = false;
    if (handoff_ || handoffBlocked_) return;

    // Leaving Spotify while it still has a request, owns playback or is busy: release it first and
    // touch no other source until its worker is done, so nothing plays over the music it started.
    if (settings.source != FocusSoundSource::spotify && lastSource_ == FocusSoundSource::spotify &&
        spotify_->isEngaged()) {
        spotify_->stop();
        handoff_ = std::make_shared<platform::TaskHandle>(loop());
        loop().post(guarded([this] { finishHandoff(); }));
        return;
    }

    if (settings.source != lastSource_) {
        stopNoisePreview();
        youtube_->stop();
        spotify_->stop();
        lastSource_ = settings.source;
    }

    // Only the noise source lets the focus noise play.
    FocusSoundSettings noiseSettings = settings;
    if (settings.source != FocusSoundSource::noise) {
        noiseSettings.isEnabled = false;
        stopNoisePreview();
    }
    noise.sync(session, trees, noiseSettings, remaining);

    std::optional<std::string> outputID;
    if (const auto& output = noise.output.get()) outputID = output->id;
    // No session matches no authorisation: the controllers then have nothing to play for.
    std::optional<UUID> sessionID;
    if (session) sessionID = session->id;
    bool authorized = sessionID == authorizedSessionID;

    bool youtubeChosen = settings.source == FocusSoundSource::youtube;
    youtube_->sync(session, settings.youtube, settings.isEnabled && youtubeChosen, outputID, authorized);
    if (!youtubeChosen) youtube_->stop();
    spotify_->sync(session, settings.spotify.playlist, settings.spotify.hasConsented,
                   settings.isEnabled && settings.source == FocusSoundSource::spotify, authorized);
}

void SessionAudioCoordinator::finishHandoff() {
    // Wait for every worker, reading the field again after each: a new one may have started.
    if (const auto& worker = spotify_->worker()) {
        worker->whenFinished(guarded([this] { finishHandoff(); }));
        return;
    }
    auto done = std::move(handoff_);
    handoff_.reset();
    handoffBlocked_ = spotify_->isOwned.get();
    done->finish();
    if (handoffBlocked_ || !latest_) return;
    Update update = *latest_;
    apply(update.session, update.remaining, update.trees, update.settings);
}

void SessionAudioCoordinator::spotifyDidChange() {
    if (!handoffBlocked_ || spotify_->isOwned.get()) return;
    handoffBlocked_ = false;
    if (!latest_) return;
    Update update = *latest_;
    apply(update.session, update.remaining, update.trees, update.settings);
}

void SessionAudioCoordinator::suspendAll() {
    latest_.reset();
    noise.suspended = true;
    noise.stopPreview(true);
    noise.player().stop(true);
    // Through the engine's callback this re-applies once: the suspended noise stays silent.
    if (noise.onChange) noise.onChange();
    youtube_->stop();
    spotify_->stop();
}

} // namespace orvane

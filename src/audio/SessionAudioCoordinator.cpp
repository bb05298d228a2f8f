#include "audio/SessionAudioCoordinator.h"

#include <stdexcept>

namespace orvane {

SessionAudioCoordinator::SessionAudioCoordinator(FocusSoundController& noiseController,
                                                 std::unique_ptr<YouTubePlaybackController> youtube,
                                                 std::unique_ptr<SpotifyPlaybackController> spotify)
    : noise(noiseController),
      youtube_(std::move(youtube)),
      spotify_(spotify ? std::move(spotify) : std::make_unique<SpotifyPlaybackController>()) {
    if (!youtube_) throw std::invalid_argument("SessionAudioCoordinator needs the YouTube controller");
}

void SessionAudioCoordinator::apply(const std::optional<FocusSession>& session, double remainingSeconds,
                                    std::int64_t treeCount, const FocusSoundSettings& settings) {
    target_ = Target{session, remainingSeconds, treeCount, settings};
    // Only the noise source lets the focus noise play.
    FocusSoundSettings noiseSettings = settings;
    if (settings.source != FocusSoundSource::noise) noiseSettings.isEnabled = false;
    noise.sync(session, treeCount, noiseSettings, remainingSeconds);

    // YouTube and Spotify play only as the chosen source, and only for the one session the user
    // authorised (no session matches no authorisation).
    std::optional<UUID> sessionID;
    if (session) sessionID = session->id;
    bool authorized = sessionID == authorizedSessionID;
    std::optional<std::string> outputID;
    if (const auto& output = noise.output.get()) outputID = output->id;
    bool youtubeChosen = settings.source == FocusSoundSource::youtube;
    youtube_->sync(session, settings.youtube, settings.isEnabled && youtubeChosen, outputID, authorized);
    if (!youtubeChosen) youtube_->stop();
    spotify_->sync(session, settings.spotify.playlist, settings.spotify.hasConsented,
                   settings.isEnabled && settings.source == FocusSoundSource::spotify, authorized);
}

void SessionAudioCoordinator::suspendAll() {
    target_.reset();
    noise.suspended = true;
    noise.stopPreview(true);
    noise.player().stop(true);
    if (noise.onChange) noise.onChange();
    youtube_->stop();
    spotify_->stop();
}

} // namespace orvane

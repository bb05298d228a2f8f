#include "audio/SessionAudioCoordinator.h"

namespace orvane {

SessionAudioCoordinator::SessionAudioCoordinator(FocusSoundController& noiseController,
                                                 std::unique_ptr<YouTubePlaybackController> youtube,
                                                 std::unique_ptr<SpotifyPlaybackController> spotify)
    : noise(noiseController),
      youtube_(youtube ? std::move(youtube) : std::make_unique<YouTubePlaybackController>()),
      spotify_(spotify ? std::move(spotify) : std::make_unique<SpotifyPlaybackController>()) {}

void SessionAudioCoordinator::apply(const std::optional<FocusSession>& session, double remainingSeconds,
                                    std::int64_t treeCount, const FocusSoundSettings& settings) {
    target_ = Target{session, remainingSeconds, treeCount, settings};
    // Only the noise source lets the focus noise play.
    FocusSoundSettings noiseSettings = settings;
    if (settings.source != FocusSoundSource::noise) noiseSettings.isEnabled = false;
    noise.sync(session, treeCount, noiseSettings, remainingSeconds);

    // Spotify plays only for the one session the user authorised (no session matches no
    // authorisation), and only while Spotify is the chosen source.
    std::optional<UUID> sessionID;
    if (session) sessionID = session->id;
    spotify_->sync(session, settings.spotify.playlist, settings.spotify.hasConsented,
                   settings.isEnabled && settings.source == FocusSoundSource::spotify, sessionID == authorizedSessionID);
}

} // namespace orvane

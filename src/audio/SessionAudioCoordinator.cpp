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

    // YouTube plays only as the chosen source, and only for the session the user authorised (no
    // session and no authorisation count as the same).
    std::optional<std::string> outputID;
    if (const auto& output = noise.output.get()) outputID = output->id;
    std::optional<UUID> sessionID = session ? std::optional(session->id) : std::nullopt;
    bool authorized = sessionID == authorizedSessionID;
    bool youtubeChosen = settings.source == FocusSoundSource::youtube;
    youtube_->sync(session, settings.youtube, settings.isEnabled && youtubeChosen, outputID, authorized);
    if (!youtubeChosen) youtube_->stop();
}

} // namespace orvane

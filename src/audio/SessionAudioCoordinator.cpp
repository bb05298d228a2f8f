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
}

} // namespace orvane

#include "audio/SpotifyPlaybackController.h"

#include "audio/SpotifyPlaylist.h"

namespace orvane {

SpotifyPlaybackController::SpotifyPlaybackController() = default;
SpotifyPlaybackController::~SpotifyPlaybackController() = default;

void SpotifyPlaybackController::startPreview(const std::string& playlist, bool hasConsented) {
    if (!hasConsented || suspended || !SpotifyPlaylist::parse(playlist)) return;
    isPreviewing.set(true);
}

void SpotifyPlaybackController::stop() { isPreviewing.set(false); }

void SpotifyPlaybackController::retry() { scheduleReconcile(); }

void SpotifyPlaybackController::scheduleReconcile() {}

} // namespace orvane

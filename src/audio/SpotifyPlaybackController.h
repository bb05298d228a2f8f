#pragma once

// Spotify playback of the session audio: the test playback of a playlist and the session's own
// playback, through the Spotify desktop application.

#include "platform/observe/Published.h"

#include <string>

namespace orvane {

class SpotifyPlaybackController {
public:
    SpotifyPlaybackController();
    virtual ~SpotifyPlaybackController();
    SpotifyPlaybackController(const SpotifyPlaybackController&) = delete;
    SpotifyPlaybackController& operator=(const SpotifyPlaybackController&) = delete;

    platform::Published<bool> isPreviewing{false};
    // Set while the system sleeps; whoever changes it asks for a reconcile after.
    bool suspended = false;

    // Starts a test playback of the playlist when the link is valid and the user consented.
    virtual void startPreview(const std::string& playlist, bool hasConsented);
    // Ends a test, pausing only playback that the program started.
    virtual void stop();
    // Clears earlier failures and dismissals and reconciles for the authorised session.
    virtual void retry();
    // Brings playback in line with the current state.
    virtual void scheduleReconcile();
};

} // namespace orvane

#pragma once

// The Spotify card of the companion's audio panel: what the Spotify controller is doing, with
// pause or resume and stop while the program owns the playback, opening Spotify, and a retry after
// a failure.

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

class SpotifyPlaybackController;

struct SpotifyAudioControls {
    SpotifyPlaybackController& playback;
    // What "Retry" does; the panel passes the engine's request for Spotify music.
    std::function<void()> retry;

    platform::ui::View body(platform::ui::Context& context) const;

    // The pause and resume button, only while the program owns the playback: pressing while it
    // plays asks for a pause; pressing while paused withdraws the pause and marks the music as
    // paused by the program, so the worker resumes it.
    static void togglePause(SpotifyPlaybackController& playback);
};

} // namespace orvane

#pragma once

// The YouTube card of the companion's audio panel: the player's page with what it is doing, and
// pause or resume, retry after a failure, open on YouTube, and stop for the rest of the session.
// It keeps nothing of its own; the playback controller loads and unloads the player.

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

class YouTubePlaybackController;

struct YouTubeVideoCard {
    YouTubePlaybackController& playback;
    // What "Retry" does; the panel passes the engine's request for YouTube music.
    std::function<void()> retry;

    platform::ui::View body(platform::ui::Context& context) const;

    // Pressing while playing asks for a pause; pressing while paused withdraws the user's pause.
    static void togglePause(YouTubePlaybackController& playback);
    // Stops the music and keeps it off for the session it played for, until a retry.
    static void stopForSession(YouTubePlaybackController& playback);
};

} // namespace orvane

#pragma once

// The YouTube card of the companion's audio panel: the embedded video, what the player is doing
// and a retry after a failure.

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
};

} // namespace orvane

#pragma once

#include "audio/YouTubePlayerState.h"
#include "model/sound/YouTubeProgress.h"

#include <string>

namespace orvane {

// What the embedded player tells its owner.
struct YouTubePlayerEvent {
    enum class Kind {
        ready,      // the page's player is ready
        state,      // it changed state
        progress,   // its position: every second, and just before each ended or paused state
        failed,     // the page reported an error, could not load, or its process ended
    };
    Kind kind = Kind::ready;
    YouTubePlayerState state = YouTubePlayerState::unstarted;   // with `state`
    YouTubeProgress progress;                                  // with `progress`
    std::string message;                                       // with `failed`: for the user

    bool operator==(const YouTubePlayerEvent&) const = default;

    static YouTubePlayerEvent ready() { return {}; }
    static YouTubePlayerEvent changed(YouTubePlayerState state) {
        YouTubePlayerEvent e;
        e.kind = Kind::state;
        e.state = state;
        return e;
    }
    static YouTubePlayerEvent reported(YouTubeProgress progress) {
        YouTubePlayerEvent e;
        e.kind = Kind::progress;
        e.progress = std::move(progress);
        return e;
    }
    static YouTubePlayerEvent failed(std::string message) {
        YouTubePlayerEvent e;
        e.kind = Kind::failed;
        e.message = std::move(message);
        return e;
    }
};

} // namespace orvane

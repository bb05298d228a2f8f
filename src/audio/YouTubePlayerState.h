#pragma once

#include <cstdint>
#include <optional>

namespace orvane {

// The states of YouTube's player, with its own numbers.
enum class YouTubePlayerState : int {
    unstarted = -1,
    ended = 0,
    playing = 1,
    paused = 2,
    buffering = 3,
    cued = 5,
};

// The state with that number; none for any other (4 included).
inline std::optional<YouTubePlayerState> youTubePlayerState(std::int64_t raw) {
    switch (raw) {
    case -1: return YouTubePlayerState::unstarted;
    case 0: return YouTubePlayerState::ended;
    case 1: return YouTubePlayerState::playing;
    case 2: return YouTubePlayerState::paused;
    case 3: return YouTubePlayerState::buffering;
    case 5: return YouTubePlayerState::cued;
    default: return std::nullopt;
    }
}

} // namespace orvane

/*
 * Converts player states to texts and back; the reverse search compares with toString's own
 * output, so the two directions agree.
 */
#include "audio/SpotifyPlayerState.h"

namespace orvane {

std::string_view toString(SpotifyPlayerState state) {
    switch (state) {
    case SpotifyPlayerState::playing: return "playing";
    case SpotifyPlayerState::paused: return "paused";
    case SpotifyPlayerState::stopped: return "stopped";
    }
    return "stopped";
}

std::optional<SpotifyPlayerState> spotifyPlayerStateFromString(std::string_view text) {
    for (auto state : {SpotifyPlayerState::playing, SpotifyPlayerState::paused, SpotifyPlayerState::stopped})
        if (toString(state) == text) return state;
    // "Playing" with a capital ends here, as does an empty text.
    return std::nullopt;
}

} // namespace orvane

#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// What Spotify reports it is doing.
enum class SpotifyPlayerState { playing, paused, stopped };

// "playing", "paused", "stopped".
std::string_view toString(SpotifyPlayerState state);
// Exact, case-sensitive match of those texts.
std::optional<SpotifyPlayerState> spotifyPlayerStateFromString(std::string_view text);

} // namespace orvane

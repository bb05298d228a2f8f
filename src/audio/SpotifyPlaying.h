#pragma once

#include "audio/SpotifyControlError.h"
#include "audio/SpotifyPlayerState.h"
#include "audio/SpotifyPlaylist.h"

#include <functional>
#include <optional>
#include <variant>

namespace orvane {

// What the Spotify playback controller drives: the Spotify desktop application, or a stand-in in
// tests. The four commands are asynchronous: each returns at once and calls its completion exactly
// once, on a later turn of the main run loop, with its answer or the error that ended it. Main
// thread only.
class SpotifyPlaying {
public:
    // A state, or the error that kept it from being read.
    using StateResult = std::variant<SpotifyPlayerState, SpotifyControlError>;
    // Nothing on success, else the error.
    using Completion = std::function<void(std::optional<SpotifyControlError>)>;

    virtual ~SpotifyPlaying() = default;

    // `stopped` also when Spotify is not running; the query never starts it.
    virtual void state(std::function<void(StateResult)> done) = 0;
    // Starts Spotify when needed, plays `playlist` and confirms that it plays (`didNotStart`
    // otherwise).
    virtual void play(const SpotifyPlaylist& playlist, Completion done) = 0;
    virtual void pause(Completion done) = 0;
    // Continues the current track.
    virtual void resume(Completion done) = 0;
    // Brings Spotify up, starting it when needed; nothing when it is not installed. Never fails.
    virtual void openApp() = 0;
};

} // namespace orvane

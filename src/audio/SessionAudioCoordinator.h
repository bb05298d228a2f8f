#pragma once

// Chooses and drives the sound of the active session: the program's own noise, a YouTube video or
// a Spotify playlist. YouTube and Spotify play only for the one session the user authorised.

#include "audio/FocusSoundController.h"
#include "audio/FocusSoundSettings.h"
#include "audio/SpotifyPlaybackController.h"
#include "audio/YouTubePlaybackController.h"
#include "model/session/FocusSession.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace orvane {

class SessionAudioCoordinator {
public:
    // What the session audio was last told to follow.
    struct Target {
        std::optional<FocusSession> session;
        double remainingSeconds = 0;
        std::int64_t treeCount = 0;
        FocusSoundSettings settings;
        bool operator==(const Target&) const = default;
    };

    // Keeps `noise` by reference (its owner outlives this) and owns the two players; a null
    // Spotify player is replaced by one of its own. The YouTube controller is required (throws
    // std::invalid_argument): its preview timer comes from its owner.
    SessionAudioCoordinator(FocusSoundController& noise, std::unique_ptr<YouTubePlaybackController> youtube,
                            std::unique_ptr<SpotifyPlaybackController> spotify = nullptr);
    SessionAudioCoordinator(const SessionAudioCoordinator&) = delete;
    SessionAudioCoordinator& operator=(const SessionAudioCoordinator&) = delete;

    FocusSoundController& noise;
    YouTubePlaybackController& youtube() { return *youtube_; }
    SpotifyPlaybackController& spotify() { return *spotify_; }

    // The one session for which YouTube and Spotify may play.
    std::optional<UUID> authorizedSessionID;

    // Starts, adjusts or stops the session's sound to match. Never fails.
    void apply(const std::optional<FocusSession>& session, double remainingSeconds, std::int64_t treeCount,
               const FocusSoundSettings& settings);
    const std::optional<Target>& target() const { return target_; }

    // Silences everything for good (the program is quitting): forgets the target, suspends the
    // noise and stops it and its preview at once, and stops YouTube and Spotify (Spotify's worker
    // then releases only playback the program started).
    void suspendAll();

private:
    std::unique_ptr<YouTubePlaybackController> youtube_;
    std::unique_ptr<SpotifyPlaybackController> spotify_;
    std::optional<Target> target_;
};

} // namespace orvane

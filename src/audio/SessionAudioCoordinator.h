#pragma once

// Chooses and drives the sound of the active session: the program's own noise, a YouTube video or
// a Spotify playlist. It tells each source's controller what it may do now; YouTube and Spotify
// play only for the one session the user authorised. Changing away from Spotify while it is
// engaged waits until Spotify has handed back the music the program started, so the new source
// never plays over it. Main thread only; `apply` may be re-entered through `noise.onChange`.

#include "audio/FocusSoundController.h"
#include "audio/SpotifyPlaybackController.h"
#include "audio/YouTubePlaybackController.h"
#include "model/session/FocusSession.h"
#include "model/sound/FocusSoundSettings.h"
#include "model/sound/FocusSoundSource.h"
#include "platform/foundation/UUID.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/TaskHandle.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace orvane {

class SessionAudioCoordinator {
public:
    // What the session audio was last told to follow.
    struct Update {
        std::optional<FocusSession> session;
        double remaining = 0;
        std::int64_t trees = 0;
        FocusSoundSettings settings;
        bool operator==(const Update&) const = default;
    };

    // Keeps `noise` by reference (its owner outlives this) and owns the two players; a null
    // Spotify player is replaced by one of its own. The YouTube controller is required (throws
    // std::invalid_argument): its preview timer comes from its owner. The hand-off runs on `loop`,
    // the main run loop when null. Installs itself as the Spotify controller's `onChange`.
    SessionAudioCoordinator(FocusSoundController& noise, std::unique_ptr<YouTubePlaybackController> youtube,
                            std::unique_ptr<SpotifyPlaybackController> spotify = nullptr,
                            platform::RunLoop* loop = nullptr);
    SessionAudioCoordinator(const SessionAudioCoordinator&) = delete;
    SessionAudioCoordinator& operator=(const SessionAudioCoordinator&) = delete;

    FocusSoundController& noise;
    YouTubePlaybackController& youtube() { return *youtube_; }
    SpotifyPlaybackController& spotify() { return *spotify_; }

    // The one session for which YouTube and Spotify may play. Only ever replaced, never cleared.
    std::optional<UUID> authorizedSessionID;

    // Starts, adjusts or stops the session's sound to match. While a hand-off from Spotify runs or
    // waits for Spotify to let go, it only records the update; the last one is applied after.
    void apply(const std::optional<FocusSession>& session, double remaining, std::int64_t trees,
               const FocusSoundSettings& settings);
    // Silences every source at once, for quitting. The noise stays suspended for good.
    void suspendAll();

    const std::optional<Update>& latest() const { return latest_; }
    FocusSoundSource lastSource() const { return lastSource_; }
    // The running hand-off, absent when none runs.
    const std::shared_ptr<platform::TaskHandle>& handoff() const { return handoff_; }
    // A finished hand-off waits for Spotify to give up the playback it owns.
    bool handoffBlocked() const { return handoffBlocked_; }

private:
    platform::RunLoop& loop();
    void finishHandoff();
    void spotifyDidChange();
    void stopNoisePreview();
    // `f` as a callback that does nothing once the coordinator is gone.
    template <class F> auto guarded(F f) {
        return [alive = std::weak_ptr<int>(lifetime_), f = std::move(f)]() mutable {
            if (alive.lock()) f();
        };
    }

    std::unique_ptr<YouTubePlaybackController> youtube_;
    std::unique_ptr<SpotifyPlaybackController> spotify_;
    platform::RunLoop* loop_;
    FocusSoundSource lastSource_ = FocusSoundSource::noise;
    std::optional<Update> latest_;
    std::shared_ptr<platform::TaskHandle> handoff_;
    bool handoffBlocked_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace orvane

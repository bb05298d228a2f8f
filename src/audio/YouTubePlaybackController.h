#pragma once

// Decides when the embedded YouTube player plays, pauses and stops: in step with the focus session
// the user authorised, and for ten-second previews from the sound settings. It turns the player's
// events into published state and a status line, keeps the position as checkpoints so a later
// session resumes where this one stopped, and turns failures into a message with a way to retry.
// Delayed work (the start-up time-out, the preview's end, an unload's last position) compares a
// generation that every start and stop of a page increases, so a later page is never touched.
// Main thread only.

#include "audio/YouTubePlaying.h"
#include "model/session/FocusSession.h"
#include "model/sound/YouTubeProgress.h"
#include "model/sound/YouTubeSoundSettings.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"
#include "platform/observe/Published.h"
#include "platform/runloop/FocusIntervalScheduling.h"
#include "platform/runloop/RunLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class YouTubePlaybackController {
public:
    static constexpr double startupTimeout = 25;
    static constexpr double previewSeconds = 10;
    // While playing, positions are saved at most this often.
    static constexpr double checkpointInterval = 15;

    struct Collaborators {
        // Where the start-up time-out runs (on the boot clock, which counts sleep); the main loop
        // when null.
        platform::RunLoop* loop = nullptr;
        // A YouTubeEmbeddedPlayer on that loop when null.
        std::unique_ptr<YouTubePlaying> player;
        // The timer that ends a preview (required).
        std::unique_ptr<FocusIntervalScheduling> previewScheduler;
    };

    // A null date source takes the loop's clock. Throws std::invalid_argument without a preview
    // scheduler.
    YouTubePlaybackController(std::function<Date()> now, Collaborators collaborators);
    virtual ~YouTubePlaybackController();
    YouTubePlaybackController(const YouTubePlaybackController&) = delete;
    YouTubePlaybackController& operator=(const YouTubePlaybackController&) = delete;

    // ---- Published, for the YouTube card and the sound settings.
    // The player is shown: while a page loads or plays, and after a failure until the next stop.
    platform::Published<bool> isPresented{false};
    platform::Published<bool> isPreviewing{false};
    // The page's last reported state was playing.
    platform::Published<bool> isPlaying{false};
    platform::Published<std::optional<std::string>> errorMessage;
    platform::Published<std::string> status{"Ready to play"};

    // Told of a position worth keeping, with the link text it belongs to; its owner stores it.
    std::function<void(const std::string& link, const YouTubeProgress& progress)> onCheckpoint;

    // ---- Written from outside, each followed by the call its comment names.
    // The session whose playback this is, and one for which the user stopped the music (it gets no
    // automatic start). The card's stop sets the dismissal, then calls stop().
    std::optional<UUID> sessionID;
    std::optional<UUID> dismissedSessionID;
    // The user paused the music (in the card or the player), or the playback finished. The card's
    // play and pause button sets it to `isPlaying`, then calls reconcilePlayback().
    bool userPaused = false;
    // The surface that shows the player can be shown; then reconcilePlayback(), and
    // saveCheckpoint() too when it becomes false.
    bool playbackAvailable = true;
    // The system sleeps; then reconcilePlayback(), and saveCheckpoint() when it goes to sleep.
    bool systemSleeping = false;

    YouTubePlaying& player() { return *player_; }

    // A ten-second preview of the settings' link; refused (false) while a session is attached,
    // without consent, with a link that does not parse, or without a level above 0 on `outputID`.
    virtual bool startPreview(const YouTubeSoundSettings& settings, const std::optional<std::string>& outputID);
    // Saves the position, unloads the page and shows "Ready to play"; the error message, the
    // user's pause and the dismissal stay. Its final position still arrives within a second.
    virtual void stop();
    // Starts the session's page again, clearing the dismissal and the error.
    virtual void retry();
    // Follows every session update: starts, stops and commands the page to match.
    virtual void sync(const std::optional<FocusSession>& session, const YouTubeSoundSettings& settings, bool allowed,
                      const std::optional<std::string>& outputID, bool authorized);
    // Plays or pauses the page to match what is wanted now.
    virtual void reconcilePlayback();
    // Reports the current position through onCheckpoint when it belongs to the settings' link.
    virtual void saveCheckpoint();

    // Whether a position of `videoID` belongs to `linkText`: any video of a playlist, else only
    // the link's own video.
    static bool progressMatchesLink(const std::string& videoID, const std::string& linkText);

    // ---- Read by the card and the tests.
    bool hasPlayed() const { return hasPlayed_; }
    bool isReady() const { return ready_; }
    std::optional<bool> commandedPlayback() const { return commandedPlayback_; }
    double level() const { return level_; }
    const std::optional<YouTubeProgress>& progress() const { return progress_; }
    struct ResumePoint {
        std::string link;
        YouTubeProgress progress;
        bool operator==(const ResumePoint&) const = default;
    };
    const std::optional<ResumePoint>& resumeCache() const { return resumeCache_; }
    std::uint64_t generation() const { return generation_; }

private:
    void startPlayer(bool preview);
    void handleEvent(const YouTubePlayerEvent& event);
    void handleState(YouTubePlayerState state);
    void fail(const std::string& message);
    void cancelDelayedWork();
    bool playbackWanted() const;
    platform::RunLoop& loop();

    std::function<Date()> now_;
    platform::RunLoop* loop_ = nullptr;
    std::unique_ptr<YouTubePlaying> player_;
    std::unique_ptr<FocusIntervalScheduling> previewScheduler_;

    YouTubeSoundSettings settings_;
    bool sessionRunning_ = false;
    bool eligible_ = false;
    bool ready_ = false;
    std::optional<bool> commandedPlayback_;
    double level_ = 0;
    std::optional<YouTubeProgress> progress_;
    std::optional<ResumePoint> resumeCache_;
    std::optional<Date> lastCheckpoint_;   // none: never, as long ago as can be
    std::uint64_t generation_ = 0;
    bool previewScheduled_ = false;
    bool savesPosition_ = false;
    bool expectsPause_ = false;
    bool hasPlayed_ = false;
    platform::Timer startupTimeout_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace orvane

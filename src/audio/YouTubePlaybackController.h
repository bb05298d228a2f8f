#pragma once

// The embedded YouTube player of the session audio: whether it is shown, which session it plays
// for, and its previews. Playback positions worth keeping are reported through `onCheckpoint`.

#include "audio/YouTubeProgress.h"
#include "audio/YouTubeSoundSettings.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"
#include "platform/observe/Published.h"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

class YouTubePlaybackController {
public:
    // A null date source takes the system's current date.
    explicit YouTubePlaybackController(std::function<Date()> now = nullptr);
    virtual ~YouTubePlaybackController();
    YouTubePlaybackController(const YouTubePlaybackController&) = delete;
    YouTubePlaybackController& operator=(const YouTubePlaybackController&) = delete;

    platform::Published<bool> isPresented{false};
    // The session whose playback it shows, and one whose playback the user dismissed.
    std::optional<UUID> sessionID;
    std::optional<UUID> dismissedSessionID;
    // Blocks playback while the system sleeps.
    bool systemSleeping = false;
    // The companion that shows the video can be seen; the player plays only while it is.
    bool playbackAvailable = true;
    // Told of a position worth saving, with the link it belongs to; its owner sets it once.
    std::function<void(const std::string& link, const YouTubeProgress& progress)> onCheckpoint;

    // Starts a preview; refused (false) while a session is attached, without consent, with an
    // unusable link or with a level of 0 on `outputID`.
    virtual bool startPreview(const YouTubeSoundSettings& settings, const std::optional<std::string>& outputID);
    // Saves the position and unloads the player.
    virtual void stop();
    // Clears the dismissal and loads the player again for its session.
    virtual void retry();
    // Plays or pauses to match the state.
    virtual void reconcilePlayback();
    // Reports the current position through `onCheckpoint`.
    virtual void saveCheckpoint();

protected:
    std::function<Date()> now_;
    std::optional<std::string> link_;
    std::optional<YouTubeProgress> position_;
};

} // namespace orvane

#pragma once

// Decides when the program's own focus noise plays: only during a running or paused focus session,
// only once the user switched it on, went through its setup and gave the current audio output a
// level. Outside focus sessions it plays ten-second previews. It publishes the current output, the
// last failure and whether a preview runs, for the sound settings. Main thread only.

#include "audio/FocusSoundOutput.h"
#include "audio/FocusSoundOutputMonitor.h"
#include "audio/FocusSoundPlayback.h"
#include "audio/FocusSoundPlaying.h"
#include "audio/FocusSoundTexture.h"
#include "model/session/FocusSession.h"
#include "model/sound/FocusSoundSettings.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"
#include "platform/observe/Published.h"
#include "platform/runloop/FocusIntervalScheduling.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

namespace platform {
class RunLoop;
namespace sound {
class AudioSystem;
}
} // namespace platform

class FocusSoundController {
public:
    static constexpr double previewSeconds = 10;

    struct Collaborators {
        // Where the player's delayed work runs; the main loop when null.
        platform::RunLoop* loop = nullptr;
        // The sound server. Without one the noise has a silent system of its own: no output, no
        // monitor, nothing that reaches a server.
        platform::sound::AudioSystem* audioSystem = nullptr;
        // A FocusSoundEngine on the audio system when null.
        std::unique_ptr<FocusSoundPlaying> player;
        // Reads the current output; when null, the audio system's default output, followed by a
        // monitor when an audio system was given.
        std::function<std::optional<FocusSoundOutput>()> outputProvider;
        // The timer that ends a preview (required).
        std::unique_ptr<FocusIntervalScheduling> previewScheduler;
    };

    FocusSoundController(std::function<Date()> now, Collaborators collaborators);
    ~FocusSoundController();
    FocusSoundController(const FocusSoundController&) = delete;
    FocusSoundController& operator=(const FocusSoundController&) = delete;

    // The default audio output now, or none.
    platform::Published<std::optional<FocusSoundOutput>> output;
    // The last playback failure, for the sound settings.
    platform::Published<std::optional<std::string>> errorMessage;
    platform::Published<bool> isPreviewing{false};
    // Called after the controller changed its state on its own; the owner synchronises the
    // session audio from it.
    std::function<void()> onChange;
    // Set from outside during system sleep and while all session audio is suspended.
    bool suspended = false;
    // The noise failed to start for the current session and output; cleared by an output change,
    // a new preview, or the sound settings' retry.
    bool failed = false;

    // Makes the noise and the preview agree with the session, the first world's number of objects,
    // the settings and the session's remaining seconds.
    void sync(const std::optional<FocusSession>& session, std::int64_t trees, const FocusSoundSettings& settings,
              double remaining);
    // A ten-second preview with `speciesID`'s texture; false during a focus session, while
    // suspended, without an output or a level above 0 for it, or when the sound cannot start.
    bool startPreview(const std::optional<FocusSession>& session, std::int64_t trees, const std::string& speciesID,
                      const FocusSoundSettings& settings);
    // Ends a running preview; nothing when none runs.
    void stopPreview(bool immediately);
    // The default output changed, or the audio under the noise was reconfigured: everything stops
    // now and the owner's next synchronisation starts again on the new output.
    void outputDidChange();
    // Dips the noise under a chime.
    void duck() { player_->duck(); }

    FocusSoundPlaying& player() { return *player_; }
    // The texture kept for the current focus session.
    const std::optional<std::pair<UUID, FocusSoundTexture>>& snapshot() const { return snapshot_; }

private:
    struct Preview {
        FocusSoundPlayback playback;
        Date endDate;
    };

    FocusSoundTexture sessionTexture(const FocusSession& session, std::int64_t trees);
    std::optional<double> currentLevel(const FocusSoundSettings& settings) const;

    std::function<Date()> now_;
    std::unique_ptr<platform::sound::AudioSystem> ownAudioSystem_;
    std::unique_ptr<FocusSoundPlaying> player_;
    std::function<std::optional<FocusSoundOutput>()> outputProvider_;
    std::unique_ptr<FocusIntervalScheduling> previewScheduler_;
    std::unique_ptr<FocusSoundOutputMonitor> monitor_;
    std::optional<Preview> preview_;
    std::optional<std::pair<UUID, FocusSoundTexture>> snapshot_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace orvane

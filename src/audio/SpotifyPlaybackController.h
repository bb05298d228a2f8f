#pragma once

// Lets one Spotify playlist accompany focus sessions without ever taking over music the user was
// already playing. Callers describe what they want as a request (a session or a test, a playlist,
// and whether it should play now); a single worker compares that wish with what the program owns
// and what Spotify reports, and alone sends commands to Spotify:
// - it starts the playlist only when Spotify is not already playing;
// - it pauses only playback it started and still owns, and resumes only what it paused itself;
// - a pause made in Spotify is noticed and never undone by the program; a resume made in Spotify
//   of music the program paused while none is wanted makes the program step back for good.
// Every change that matters to the worker asks for one more pass (`scheduleReconcile`), so nothing
// asked while a command is in flight is lost, and commands never overlap. Main thread only.

#include "audio/SpotifyControlError.h"
#include "audio/SpotifyPlaying.h"
#include "audio/SpotifyPlaylist.h"
#include "model/session/FocusSession.h"
#include "platform/foundation/UUID.h"
#include "platform/observe/Published.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/TaskHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class SpotifyPlaybackController {
public:
    static constexpr double previewSeconds = 10;
    static constexpr double pollInterval = 2;

    // One wish for music: a focus session's, or one test playback's (a fresh id).
    struct Key {
        UUID sessionID;
        SpotifyPlaylist playlist;
        bool operator==(const Key&) const = default;
    };

    // What the callers want now; `running` is false while the session is paused.
    struct Request {
        Key key;
        bool running = false;
        bool operator==(const Request&) const = default;
    };

    // A null player drives the Spotify application ("com.spotify.client"); a null loop is the main
    // run loop, taken when first needed. `polls` asks Spotify for its state every two seconds
    // while the program owns its playback, which is how pauses and resumes made in Spotify are seen.
    explicit SpotifyPlaybackController(std::unique_ptr<SpotifyPlaying> player = nullptr, bool polls = true,
                                       platform::RunLoop* loop = nullptr);
    virtual ~SpotifyPlaybackController();
    SpotifyPlaybackController(const SpotifyPlaybackController&) = delete;
    SpotifyPlaybackController& operator=(const SpotifyPlaybackController&) = delete;

    // ---- Published, for the settings and the audio controls.
    // The program's own playback is believed to be playing.
    platform::Published<bool> isPlaying{false};
    // The program started the current playback and still controls it.
    platform::Published<bool> isOwned{false};
    platform::Published<bool> isPreviewing{false};
    platform::Published<std::string> status{std::string("Ready for your next focus session")};
    // The last failure's sentence; while it is set nothing new is started.
    platform::Published<std::optional<std::string>> errorMessage;

    // Called each time the worker has finished; the session audio coordinator installs it.
    std::function<void()> onChange;

    // ---- Flags others write; each write is followed by `scheduleReconcile`.
    // The user paused the music (in Spotify or with the audio controls): the program does not play.
    bool userPaused = false;
    // Spotify is paused because the program paused it; only then may the program resume it.
    bool pausedByUs = false;
    // The system is going to sleep or sleeps.
    bool suspended = false;
    // The displays are awake and the user's login session is active.
    bool available = true;

    SpotifyPlaying& player() { return *player_; }
    bool polls() const { return polls_; }

    // Derives the request from the timer's active session, the stored playlist text and consent,
    // whether the Spotify source is chosen and on (`allowed`), and whether music was authorised for
    // this session. Costs nothing when the request does not change (every timer tick).
    virtual void sync(const std::optional<FocusSession>& session, const std::string& playlist, bool hasConsented,
                      bool allowed, bool authorized);
    // A ten-second test playback of the playlist; nothing (and no message) without consent
    // (`allowed`) or with a link that is not a playlist.
    virtual void startPreview(const std::string& playlistLink, bool allowed);
    // Ends a test and withdraws the request; music the program started is released.
    virtual void stop();
    // Forgets earlier attempts, dismissals, failures and the user's pause.
    virtual void retry();
    // The user stopped Spotify for the current request by hand: it stays off for that key, through
    // later syncs, until `retry`.
    virtual void dismiss();
    // Asks the worker for one more pass; starts the worker when none runs.
    virtual void scheduleReconcile();

    // A request, owned playback or a running worker: quitting or changing source must wait.
    bool isEngaged() const { return request_ || owned_ || worker_; }

    // The running worker, absent when none runs. Wait with `whenFinished`, then read it again:
    // another worker may have started meanwhile.
    const std::shared_ptr<platform::TaskHandle>& worker() const { return worker_; }

    const std::optional<Request>& request() const { return request_; }
    const std::optional<Key>& attempted() const { return attempted_; }
    const std::optional<Key>& owned() const { return owned_; }
    const std::optional<Key>& dismissed() const { return dismissed_; }
    std::int64_t revision() const { return revision_; }
    // The poll of Spotify's state is under way.
    bool isMonitoring() const { return monitor_.has_value(); }

private:
    platform::RunLoop& loop();
    // `f` as a callback that does nothing once the controller is gone.
    template <class F> auto guarded(F f) {
        return [alive = std::weak_ptr<int>(lifetime_), f = std::move(f)](auto&&... arguments) mutable {
            if (alive.lock()) f(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    // The worker: one pass after another until no pass was asked for during the last one.
    void requestPass();
    void runWorker();
    void pass(std::function<void()> done);
    void afterRelease(const std::optional<Request>& desired, std::function<void()> done);
    void startAttempt(const Request& r, bool shouldPlay, std::function<void()> done);
    void checkOwned(const Request& r, bool shouldPlay, std::function<void()> done);
    void fail(const SpotifyControlError& error, const std::function<void()>& done);
    void setOwned(const std::optional<Key>& key);
    void stopMonitor();
    void startMonitor();
    void poll();

    std::unique_ptr<SpotifyPlaying> player_;
    bool polls_;
    platform::RunLoop* loop_;

    std::optional<Request> request_;
    // The last playlist link read and what it named: every tick of a session syncs with the same
    // link, read once.
    std::string parsedLink_;
    std::optional<SpotifyPlaylist> parsed_;
    std::optional<Key> attempted_;
    std::optional<Key> owned_;
    std::optional<Key> dismissed_;
    std::int64_t revision_ = 0;
    std::int64_t passRevision_ = 0;
    std::shared_ptr<platform::TaskHandle> worker_;
    std::optional<platform::Timer> monitor_;
    platform::Timer previewDeadline_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace orvane

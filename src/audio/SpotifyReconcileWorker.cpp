// The Spotify playback controller's worker: the only code that sends commands to Spotify. Each pass
// compares the wish (the request and the flags) with what the program owns and what Spotify
// reports, and sends the few commands that close the gap. Between the awaits of a pass anything may
// change the wish; whatever does asks for another pass, and the pass reads the wish again after
// each answer, so a stale decision is corrected by the next pass rather than cancelled.

#include "audio/SpotifyPlaybackController.h"

namespace orvane {

namespace {

constexpr char following[] = "Spotify follows your focus session";
constexpr char leftUnchanged[] = "Existing Spotify playback is left unchanged";
constexpr char pausedInSpotify[] = "Paused in Spotify \u2014 resume when ready";
constexpr char pausedByProgram[] = "Spotify paused";
constexpr char steppedBack[] = "Spotify is now controlled outside ORVANE";
constexpr char released[] = "Music stopped";
constexpr char needsAttention[] = "Playback needs attention";

const SpotifyControlError* errorIn(const SpotifyPlaying::StateResult& result) {
    return std::get_if<SpotifyControlError>(&result);
}

bool isPlayingState(const SpotifyPlaying::StateResult& result) {
    return std::get<SpotifyPlayerState>(result) == SpotifyPlayerState::playing;
}

} // namespace

void SpotifyPlaybackController::requestPass() {
    ++revision_;
    if (worker_) return;
    worker_ = std::make_shared<platform::TaskHandle>(loop());
    loop().post(guarded([this] { runWorker(); }));
}

void SpotifyPlaybackController::runWorker() {
    passRevision_ = revision_;
    pass(guarded([this] {
        // Any number of requests during the pass make exactly one more pass.
        if (revision_ != passRevision_) return runWorker();
        auto finished = std::move(worker_);
        worker_.reset();
        if (onChange) onChange();
        finished->finish();
    }));
}

void SpotifyPlaybackController::setOwned(const std::optional<Key>& key) {
    owned_ = key;
    isOwned.set(key.has_value());
}

void SpotifyPlaybackController::fail(const SpotifyControlError& error, const std::function<void()>& done) {
    // Ownership, the attempt and the pause flags stay as they were: a failed release is tried again
    // by the next pass, and a failed start is not repeated for the same key.
    errorMessage.set(std::string(error.description()));
    status.set(needsAttention);
    stopMonitor();
    done();
}

void SpotifyPlaybackController::pass(std::function<void()> done) {
    std::optional<Request> desired = request_;
    if (desired && dismissed_ == desired->key) desired.reset();

    // Release what the program owns but no longer wants: paused only if it plays.
    if (owned_ && (!desired || *owned_ != desired->key)) {
        player_->state(guarded([this, desired, done](SpotifyPlaying::StateResult state) {
            if (auto* error = errorIn(state)) return fail(*error, done);
            auto release = [this, desired, done] {
                setOwned(std::nullopt);
                isPlaying.set(false);
                pausedByUs = false;
                stopMonitor();
                status.set(released);
                afterRelease(desired, done);
            };
            if (!isPlayingState(state)) return release();
            player_->pause(guarded([this, release, done](std::optional<SpotifyControlError> error) {
                if (error) return fail(*error, done);
                release();
            }));
        }));
        return;
    }
    afterRelease(desired, done);
}

void SpotifyPlaybackController::afterRelease(const std::optional<Request>& desired, std::function<void()> done) {
    if (!desired) return done();
    bool shouldPlay = desired->running && available && !suspended && !userPaused;
    if (!owned_) startAttempt(*desired, shouldPlay, std::move(done));
    else checkOwned(*desired, shouldPlay, std::move(done));
}

void SpotifyPlaybackController::startAttempt(const Request& r, bool shouldPlay, std::function<void()> done) {
    if (attempted_ == r.key || !shouldPlay || errorMessage.get()) return done();
    attempted_ = r.key;
    player_->state(guarded([this, r, done](SpotifyPlaying::StateResult state) {
        if (auto* error = errorIn(state)) return fail(*error, done);
        // The wish changed while Spotify answered: withdraw the attempt so a later pass may try.
        if (!request_ || request_->key != r.key || !request_->running || dismissed_ == r.key || !available ||
            suspended) {
            attempted_.reset();
            return done();
        }
        // Someone is already listening: leave it alone for this key (`attempted` stays).
        if (isPlayingState(state)) {
            status.set(leftUnchanged);
            return done();
        }
        setOwned(r.key);
        player_->play(r.key.playlist, guarded([this, r, done](std::optional<SpotifyControlError> error) {
            // A failed start keeps the ownership taken for it: later passes only check, never start
            // again for this key.
            if (error) return fail(*error, done);
            setOwned(r.key);
            pausedByUs = false;
            isPlaying.set(true);
            status.set(following);
            startMonitor();
            if (!request_ || request_->key != r.key || !request_->running || suspended || !available ||
                dismissed_ == r.key)
                ++revision_;
            done();
        }));
    }));
}

void SpotifyPlaybackController::checkOwned(const Request& r, bool shouldPlay, std::function<void()> done) {
    player_->state(guarded([this, r, shouldPlay, done](SpotifyPlaying::StateResult state) {
        if (auto* error = errorIn(state)) return fail(*error, done);
        const bool playing = isPlayingState(state);
        // The user resumed in Spotify what the program paused while no music is wanted: step back.
        // Nothing is sent, and `attempted` keeps the key, so nothing starts again for it.
        if (pausedByUs && playing && !shouldPlay) {
            setOwned(std::nullopt);
            isPlaying.set(false);
            stopMonitor();
            status.set(steppedBack);
            return done();
        }
        // A pause made in Spotify: the program will not resume it by itself.
        if (isPlaying.get() && !playing && !pausedByUs) {
            userPaused = true;
            isPlaying.set(false);
            status.set(pausedInSpotify);
        }
        if (!request_ || request_->key != r.key || dismissed_ == r.key) {
            ++revision_;
            return done();
        }
        const bool stillWanted = request_->running && available && !suspended && !userPaused;
        if (stillWanted) {
            if (playing) {
                isPlaying.set(true);
                return done();
            }
            // Only what the program paused is resumed by it.
            if (!pausedByUs) return done();
            player_->resume(guarded([this, done](std::optional<SpotifyControlError> error) {
                if (error) return fail(*error, done);
                pausedByUs = false;
                isPlaying.set(true);
                status.set(following);
                done();
            }));
            return;
        }
        if (!playing) return done();
        player_->pause(guarded([this, done](std::optional<SpotifyControlError> error) {
            if (error) return fail(*error, done);
            pausedByUs = true;
            isPlaying.set(false);
            status.set(pausedByProgram);
            done();
        }));
    }));
}

void SpotifyPlaybackController::startMonitor() {
    if (!polls_ || monitor_) return;
    monitor_.emplace(loop().oneShotOnBootClock(pollInterval, guarded([this] { poll(); })));
}

void SpotifyPlaybackController::poll() {
    if (!isOwned.get()) return;
    requestPass();
    if (monitor_) monitor_->reschedule(pollInterval);
}

void SpotifyPlaybackController::stopMonitor() { monitor_.reset(); }

} // namespace orvane

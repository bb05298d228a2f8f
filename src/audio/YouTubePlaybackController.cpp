/*
 * Decides when a YouTube page exists and whether it plays, from the focus session, the settings
 * and the page's own events. Sessions enter through sync and previews through startPreview; both
 * load a page, and once it reports ready, reconcilePlayback compares what is wanted with the last
 * command and sends play or pause only when they differ. Reported positions are cached and handed
 * to onCheckpoint, so a later page can resume there. Starting a page, or stopping a presented one,
 * advances generation_, which lets late timers and answers see that they are stale. Positions are
 * filed under settings_.link, so a page must be stopped before settings_ is replaced.
 */
#include "audio/YouTubePlaybackController.h"

#include "audio/YouTubeEmbeddedPlayer.h"
#include "model/sound/YouTubeLink.h"

#include <stdexcept>

namespace orvane {

YouTubePlaybackController::YouTubePlaybackController(std::function<Date()> now, Collaborators c)
    : now_(std::move(now)), loop_(c.loop), previewScheduler_(std::move(c.previewScheduler)) {
    if (!previewScheduler_) throw std::invalid_argument("YouTubePlaybackController needs a preview scheduler");
    if (!now_) now_ = [this] { return loop().clock().now(); };
    if (c.player) {
        player_ = std::move(c.player);
    } else {
        YouTubeEmbeddedPlayer::Collaborators player;
        player.loop = c.loop;
        player_ = std::make_unique<YouTubeEmbeddedPlayer>(std::move(player));
    }
    // Callbacks that may outlive the controller hold this weak token beside the raw pointer and do
    // nothing once it has expired.
    std::weak_ptr<const bool> alive = alive_;
    player_->onEvent = [this, alive](const YouTubePlayerEvent& event) {
        if (alive.lock()) handleEvent(event);
    };
}

YouTubePlaybackController::~YouTubePlaybackController() {
    // Expiring the token first silences pending callbacks while the members still exist.
    alive_.reset();
    player_->onEvent = nullptr;
}

platform::RunLoop& YouTubePlaybackController::loop() { return loop_ ? *loop_ : platform::RunLoop::main(); }

// A playlist link accepts any video id, because its entries are not known here; a link to a single
// video accepts only that id. A position in video B is refused for a link to video A, but accepted
// if the link also names a playlist. A link that does not parse matches nothing.
bool YouTubePlaybackController::progressMatchesLink(const std::string& videoID, const std::string& linkText) {
    auto link = YouTubeLink::parse(linkText);
    if (!link) return false;
    if (link->playlistID) return true;
    if (!link->videoID) return false;
    return *link->videoID == videoID;
}

// MARK: pages

void YouTubePlaybackController::startPlayer(bool preview) {
    auto link = YouTubeLink::parse(settings_.link);
    if (!link) return;
    ++generation_;
    isPreviewing.set(preview);
    savesPosition_ = !preview;
    // Must be set before load, which can report a failure from inside the call: handleEvent drops
    // events while nothing is presented.
    isPresented.set(true);
    isPlaying.set(false);
    hasPlayed_ = false;
    userPaused = false;
    ready_ = false;
    expectsPause_ = false;
    previewScheduled_ = false;
    // Empty means no command has been sent to this page. It equals neither true nor false, so the
    // first reconcile after ready always sends one.
    commandedPlayback_.reset();
    progress_.reset();
    status.set("Connecting to YouTube…");

    std::optional<YouTubeProgress> resume = settings_.progress;
    // For the same link the cache wins over the settings, since it takes every report of a
    // session's page while checkpoints are spaced out.
    if (resumeCache_ && resumeCache_->link == settings_.link) resume = resumeCache_->progress;
    player_->load(*link, resume, level_);

    // The load has already failed through handleEvent, so there is no start to wait for.
    if (errorMessage.get()) return;
    std::weak_ptr<const bool> alive = alive_;
    std::uint64_t started = generation_;
    // On the boot clock: a machine that slept through the wait has not been waiting for YouTube.
    startupTimeout_ = loop().oneShotOnBootClock(startupTimeout, [this, alive, started] {
        if (!alive.lock() || generation_ != started || isPlaying.get()) return;
        // A page held back on purpose is expected to be silent; only a start that is wanted now
        // counts as failed.
        if (!playbackAvailable || systemSleeping || userPaused) return;
        if (!isPreviewing.get() && !sessionRunning_) return;
        fail("YouTube did not start. Check your connection or try another video.");
    });
}

void YouTubePlaybackController::cancelDelayedWork() {
    startupTimeout_.cancel();
    previewScheduler_->cancel();
}

void YouTubePlaybackController::stop() {
    if (!isPresented.get() && !isPreviewing.get()) return;
    // Saved before the unload because the page's final answer is dropped if another page starts
    // first, as retry does.
    saveCheckpoint();
    // Taken now, since the answer may come after these fields have changed. Previews never move
    // the saved position.
    bool keepsFinalPosition = savesPosition_ && hasPlayed_;
    std::string linkText = settings_.link;
    ++generation_;
    cancelDelayedWork();
    isPreviewing.set(false);
    isPlaying.set(false);
    ready_ = false;
    previewScheduled_ = false;
    commandedPlayback_.reset();

    std::weak_ptr<const bool> alive = alive_;
    std::uint64_t stopped = generation_;
    // The page's very last position, which arrives after the stop, unless another page has
    // started since.
    player_->unload([this, alive, stopped, keepsFinalPosition, linkText](std::optional<YouTubeProgress> last) {
        if (!alive.lock() || generation_ != stopped || !keepsFinalPosition || !last) return;
        if (!progressMatchesLink(last->videoID, linkText)) return;
        YouTubeProgress position = *last;
        // The final answer may lack the end already reported for this video; keeping it stops a
        // finished video from being stored as unfinished.
        if (progress_ && progress_->ended && progress_->videoID == position.videoID) position.ended = true;
        resumeCache_ = ResumePoint{linkText, position};
        if (onCheckpoint) onCheckpoint(linkText, position);
    });
    isPresented.set(false);
    status.set("Ready to play");
}

void YouTubePlaybackController::fail(const std::string& message) {
    saveCheckpoint();
    cancelDelayedWork();
    isPreviewing.set(false);
    isPlaying.set(false);
    ready_ = false;
    player_->unload(nullptr);
    // The player stays presented, so the failure shows until the next stop.
    errorMessage.set(message);
    status.set("Playback unavailable");
}

bool YouTubePlaybackController::startPreview(const YouTubeSoundSettings& settings,
                                             const std::optional<std::string>& outputID) {
    // A preview never competes with a focus session, and a level of 0 would be inaudible.
    if (sessionID || !settings.hasConsented || !YouTubeLink::parse(settings.link) || settings.level(outputID) <= 0)
        return false;
    stop();
    settings_ = settings;
    level_ = settings.level(outputID);
    errorMessage.set(std::nullopt);
    startPlayer(true);
    return true;
}

void YouTubePlaybackController::retry() {
    // Relies on the eligibility and level of the last sync, so a retry cannot start what that sync
    // would have refused.
    if (!eligible_ || level_ <= 0) return;
    stop();
    dismissedSessionID.reset();
    errorMessage.set(std::nullopt);
    startPlayer(false);
}

void YouTubePlaybackController::sync(const std::optional<FocusSession>& session, const YouTubeSoundSettings& settings,
                                     bool allowed, const std::optional<std::string>& outputID, bool authorized) {
    // Breaks never play YouTube.
    std::optional<UUID> newSession = session && session->kind == SessionKind::focus ? std::optional(session->id) : std::nullopt;
    bool linkChanged = settings.link != settings_.link;
    // A new focus session also ends a running preview, so the session gets its own page, one that
    // saves its position.
    bool contextChanged = linkChanged || (isPreviewing.get() && newSession) || sessionID != newSession;
    if (contextChanged) {
        stop();
        dismissedSessionID.reset();
        userPaused = false;
        errorMessage.set(std::nullopt);
        if (linkChanged) resumeCache_.reset();
    }

    settings_ = settings;
    sessionID = newSession;
    // Also true during a running break; it is eligible_ that keeps a break from starting a page.
    sessionRunning_ = session && session->status == SessionStatus::running;
    double oldLevel = level_;
    level_ = settings.level(outputID);
    eligible_ = allowed && authorized && newSession && settings.hasConsented && YouTubeLink::parse(settings.link);

    if (isPreviewing.get()) {
        // A preview goes on without a session, while consent and a level remain.
        if (!settings.hasConsented || level_ <= 0) return stop();
    } else {
        if (!eligible_ || level_ <= 0) return stop();
        if (dismissedSessionID == newSession) return;
        if (errorMessage.get()) return;
        // A session's page is made once and then only commanded.
        if (!isPresented.get()) startPlayer(false);
    }
    // A page made just above already received this level through load, but the player may not be
    // live yet, and then the call does nothing.
    if (level_ != oldLevel) player_->setVolume(level_);
    reconcilePlayback();
}

// MARK: the page's events

void YouTubePlaybackController::handleEvent(const YouTubePlayerEvent& event) {
    if (!isPresented.get()) return;
    switch (event.kind) {
    case YouTubePlayerEvent::Kind::failed: return fail(event.message);
    case YouTubePlayerEvent::Kind::ready:
        ready_ = true;
        return reconcilePlayback();   // the first play command goes from here
    case YouTubePlayerEvent::Kind::progress: {
        // Reports from before the first playing state are ignored, so a page that never plays
        // cannot overwrite the stored position.
        if (!hasPlayed_) return;
        progress_ = event.progress.cleaned();
        if (savesPosition_) resumeCache_ = ResumePoint{settings_.link, *progress_};
        bool due = !lastCheckpoint_ || now_() - *lastCheckpoint_ >= checkpointInterval;
        // While the page is held paused every report is kept: it may be the last one.
        if (due || commandedPlayback_ == false) saveCheckpoint();
        return;
    }
    case YouTubePlayerEvent::Kind::state: return handleState(event.state);
    }
}

void YouTubePlaybackController::handleState(YouTubePlayerState state) {
    // Buffering clears this flag but leaves commandedPlayback_ alone, so a stall does not cause a
    // second play command.
    isPlaying.set(state == YouTubePlayerState::playing);
    switch (state) {
    case YouTubePlayerState::playing:
        hasPlayed_ = true;
        expectsPause_ = false;
        startupTimeout_.cancel();
        if (playbackAvailable && !systemSleeping && (isPreviewing.get() || sessionRunning_)) {
            // Play pressed inside the page lifts an earlier user pause. Recording it as commanded
            // keeps the next reconcile from sending play again.
            userPaused = false;
            commandedPlayback_ = true;
            status.set(isPreviewing.get() ? "Preview ends after 10 seconds" : "Playing with your focus session");
            // A preview lasts ten seconds of playing, however long it took to load.
            if (isPreviewing.get() && !previewScheduled_) {
                previewScheduled_ = true;
                std::weak_ptr<const bool> alive = alive_;
                previewScheduler_->schedule(previewSeconds, [this, alive] {
                    if (alive.lock()) stop();
                });
            }
        } else {
            // Played where it should not (a paused session, the player's own play button while
            // asleep): pause it again.
            commandedPlayback_.reset();
            // The last command may already have been a pause; with it forgotten, reconcile sees a
            // difference and sends another.
            reconcilePlayback();
        }
        break;
    case YouTubePlayerState::ended:
        // Only the single video's or the playlist's last video's end finishes the playback.
        if (progress_ && progress_->ended) {
            // Treated like a user pause, so later syncs do not restart the finished video.
            userPaused = true;
            commandedPlayback_ = false;
            status.set("Playback finished. Your timer is still running.");
            saveCheckpoint();
        }
        break;
    case YouTubePlayerState::paused:
        if (expectsPause_) {
            expectsPause_ = false;   // our own pause coming back
        } else if (commandedPlayback_ == true) {
            // The user paused inside the player.
            userPaused = true;
            commandedPlayback_ = false;
        }
        status.set(userPaused ? "Music paused" : "Playback paused");
        saveCheckpoint();
        break;
    case YouTubePlayerState::unstarted:
    case YouTubePlayerState::buffering:
    case YouTubePlayerState::cued: break;
    }
}

// MARK: commands

bool YouTubePlaybackController::playbackWanted() const {
    return playbackAvailable && !systemSleeping && level_ > 0 && !userPaused && (isPreviewing.get() || sessionRunning_);
}

void YouTubePlaybackController::reconcilePlayback() {
    if (!isPresented.get() || !ready_ || errorMessage.get()) return;
    bool play = playbackWanted();
    // With a running session, empty against true sends play, and the next sync finds true against
    // true and sends nothing. When the session pauses, true against false sends one pause.
    if (commandedPlayback_ == play) return;
    commandedPlayback_ = play;
    if (play) return player_->play();
    // Set before the command, so the paused state it causes is not taken for the user's own pause.
    expectsPause_ = true;
    player_->pause();
    saveCheckpoint();
    status.set(userPaused ? "Music paused" : "Playback paused");
}

void YouTubePlaybackController::saveCheckpoint() {
    if (!savesPosition_ || !hasPlayed_ || !progress_) return;
    // A position is never stored under a link it does not belong to.
    if (!progressMatchesLink(progress_->videoID, settings_.link)) return;
    resumeCache_ = ResumePoint{settings_.link, *progress_};
    lastCheckpoint_ = now_();
    if (onCheckpoint) onCheckpoint(settings_.link, *progress_);
}

} // namespace orvane

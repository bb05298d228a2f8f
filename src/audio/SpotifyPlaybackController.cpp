#include "audio/SpotifyPlaybackController.h"

#include "audio/SpotifyAutomationPlayer.h"

namespace orvane {

SpotifyPlaybackController::SpotifyPlaybackController(std::unique_ptr<SpotifyPlaying> player, bool polls,
                                                     platform::RunLoop* loop)
    : player_(player ? std::move(player)
                     : std::make_unique<SpotifyAutomationPlayer>(SpotifyAutomationPlayer::defaultBundleID,
                                                                 SpotifyAutomationPlayer::Options{.loop = loop})),
      polls_(polls),
      loop_(loop) {}

SpotifyPlaybackController::~SpotifyPlaybackController() {
    // Answers still on their way find the controller gone and do nothing.
    lifetime_.reset();
}

platform::RunLoop& SpotifyPlaybackController::loop() { return loop_ ? *loop_ : platform::RunLoop::main(); }

void SpotifyPlaybackController::sync(const std::optional<FocusSession>& session, const std::string& playlist,
                                     bool hasConsented, bool allowed, bool authorized) {
    if (playlist != parsedLink_) {
        parsed_ = SpotifyPlaylist::parse(playlist);
        parsedLink_ = playlist;
    }
    const std::optional<SpotifyPlaylist>& parsed = parsed_;
    // A test playback outside a session goes on while the settings still name its playlist.
    if (isPreviewing.get() && !session && allowed && hasConsented) {
        std::optional<SpotifyPlaylist> testing;
        if (request_) testing = request_->key.playlist;
        if (parsed == testing) return;
    }
    if (session) {
        isPreviewing.set(false);
        previewDeadline_.cancel();
    }

    // Breaks, completed and cancelled sessions never get music.
    std::optional<Request> next;
    if (allowed && authorized && hasConsented && parsed && session && session->kind == SessionKind::focus &&
        (session->status == SessionStatus::running || session->status == SessionStatus::paused))
        next = Request{Key{session->id, *parsed}, session->status == SessionStatus::running};

    if (next == request_) return;
    // A new session or playlist starts with a clean slate; pausing or resuming the same one keeps
    // the failure and the user's pause.
    if (!next || !request_ || next->key != request_->key) {
        errorMessage.set(std::nullopt);
        userPaused = false;
    }
    request_ = next;
    scheduleReconcile();
}

void SpotifyPlaybackController::startPreview(const std::string& playlistLink, bool allowed) {
    if (!allowed) return;
    auto playlist = SpotifyPlaylist::parse(playlistLink);
    if (!playlist) return;
    isPreviewing.set(true);
    errorMessage.set(std::nullopt);
    userPaused = false;
    Key key{UUID::random(), *playlist};
    request_ = Request{key, true};
    scheduleReconcile();
    // Ten seconds from the request, Spotify's start-up included, on the clock that counts sleep.
    previewDeadline_ = loop().oneShotOnBootClock(previewSeconds, guarded([this, key] {
        if (request_ && request_->key == key) stop();
    }));
}

void SpotifyPlaybackController::stop() {
    isPreviewing.set(false);
    previewDeadline_.cancel();
    request_.reset();
    scheduleReconcile();
}

void SpotifyPlaybackController::retry() {
    attempted_.reset();
    dismissed_.reset();
    errorMessage.set(std::nullopt);
    userPaused = false;
    scheduleReconcile();
}

void SpotifyPlaybackController::dismiss() {
    dismissed_.reset();
    if (request_) dismissed_ = request_->key;
    isPreviewing.set(false);
    previewDeadline_.cancel();
    scheduleReconcile();
}

void SpotifyPlaybackController::scheduleReconcile() { requestPass(); }

} // namespace orvane

/*
 * Turns the session, the settings and the current output into play and stop calls on one player,
 * which session noise and previews share. The owner calls sync() repeatedly; it serves a live
 * preview first and otherwise starts, updates or stops the session noise. A failed session start
 * sets a flag that holds back further attempts until an output change or a new preview clears it.
 * Output changes and a preview's natural end go the other way, through onChange, so that the owner
 * synchronises again.
 */
#include "audio/FocusSoundController.h"

#include "audio/FocusSoundEngine.h"
#include "platform/runloop/RunLoop.h"
#include "platform/sound/NullAudioSystem.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <algorithm>
#include <stdexcept>

namespace orvane {

namespace {

constexpr char sessionFailure[] = "Focus Sound could not start. Check your audio output and try again.";
constexpr char previewStartFailure[] = "The sound preview could not start. Check your audio output and try again.";
constexpr char previewStopped[] = "The sound preview stopped. Check your audio output and try again.";

// The texture of the forest that receives object number `trees` of the first world, with the
// objects that forest already holds.
FocusSoundTexture textureFor(std::int64_t trees, const std::string& speciesID) {
    // A negative count is treated as 0, so the forest lookup starts from the first object. The
    // last argument is the offset of that object within its forest.
    const std::int64_t element = std::max<std::int64_t>(trees, 0);
    const std::int64_t forest = ForestLayoutCatalog::forestIndex(element);
    return FocusSoundTexture::make(forest, speciesID, element - ForestLayoutCatalog::startElementCount(forest));
}

bool isFocus(const std::optional<FocusSession>& session) {
    return session && session->kind == SessionKind::focus;
}

} // namespace

FocusSoundController::FocusSoundController(std::function<Date()> now, Collaborators c)
    : now_(std::move(now)), previewScheduler_(std::move(c.previewScheduler)) {
    // Both are called later without a check, so a missing one is refused here.
    if (!now_ || !previewScheduler_) throw std::invalid_argument("the focus sound needs a clock and a preview timer");
    platform::sound::AudioSystem* audio = c.audioSystem;
    if (!audio) {
        // Declared before the player in the class and therefore destroyed after it, since the
        // default engine keeps a reference to this system.
        ownAudioSystem_ = std::make_unique<platform::sound::NullAudioSystem>();
        audio = ownAudioSystem_.get();
    }
    player_ = c.player ? std::move(c.player)
                       : std::make_unique<FocusSoundEngine>(*audio, c.loop ? *c.loop : platform::RunLoop::main());
    if (c.outputProvider) {
        outputProvider_ = std::move(c.outputProvider);
    } else {
        // Holds a plain pointer, so an audio system passed in has to outlive the controller.
        outputProvider_ = [audio] { return FocusSoundOutput::current(*audio); };
        if (c.audioSystem) monitor_ = std::make_unique<FocusSoundOutputMonitor>(*c.audioSystem);
    }
    output.set(outputProvider_());

    // Callbacks hold only a weak reference to the lifetime token; once the destructor drops it, a
    // late call does nothing instead of touching a dead controller.
    std::weak_ptr<int> alive = lifetime_;
    auto changed = [this, alive] {
        if (alive.lock()) outputDidChange();
    };
    if (monitor_) monitor_->onChange = changed;
    player_->onConfigurationChange = changed;
}

FocusSoundController::~FocusSoundController() {
    // Goes first, so that a callback arriving during the rest of the teardown finds the token
    // gone.
    lifetime_.reset();
    previewScheduler_->cancel();
    player_->onConfigurationChange = nullptr;
}

std::optional<double> FocusSoundController::currentLevel(const FocusSoundSettings& settings) const {
    const auto& current = output.get();
    if (!current) return std::nullopt;
    auto level = settings.level(current->id);
    // Written as a negated comparison so that NaN is rejected along with 0 and negative levels.
    if (!level || !(*level > 0)) return std::nullopt;
    return level;
}

FocusSoundTexture FocusSoundController::sessionTexture(const FocusSession& session, std::int64_t trees) {
    // A session keeps one texture from its first sound to its end, even when trees are planted
    // meanwhile.
    if (!snapshot_ || snapshot_->first != session.id)
        snapshot_ = std::pair{session.id, textureFor(trees, session.rewardTreeSpeciesID.value_or("oak"))};
    return snapshot_->second;
}

void FocusSoundController::sync(const std::optional<FocusSession>& session, std::int64_t trees,
                                const FocusSoundSettings& settings, double remaining) {
    if (preview_) {
        // A preview runs on its own clock, not on the session's remaining time: 3 seconds after
        // the start of a 10-second preview, 7 are left.
        const double left = std::max(preview_->endDate - now_(), 0.0);
        auto level = currentLevel(settings);
        if (!suspended && !isFocus(session) && level && left > 0) {
            // The playback keeps its random session ID, so the engine adjusts the running stream
            // rather than building a new one.
            preview_->playback.remainingSeconds = left;
            preview_->playback.level = *level;
            preview_->playback.noiseKind = settings.noiseKind;
            try {
                player_->play(preview_->playback);
            } catch (const std::exception&) {
                stopPreview(true);
                errorMessage.set(previewStopped);
            }
            return;
        }
        // No return here: when a focus session has begun, the same call goes on to start its
        // noise.
        stopPreview(true);
    }

    // A paused session still counts as wanted; the player is told of the pause through the
    // playback and keeps its stream.
    const bool wanted = !suspended && settings.isEnabled && settings.hasAcknowledgedSetup && isFocus(session) &&
                        (session->status == SessionStatus::running || session->status == SessionStatus::paused);
    if (wanted) {
        auto level = currentLevel(settings);
        // With the failed flag set, play() isn't tried again on each sync; the error message stays
        // as it is.
        if (failed || !level) {
            player_->stop(true);
            return;
        }
        FocusSoundPlayback playback;
        playback.sessionID = session->id;
        playback.texture = sessionTexture(*session, trees);
        playback.remainingSeconds = remaining;
        playback.isPaused = session->status == SessionStatus::paused;
        playback.level = *level;
        playback.noiseKind = settings.noiseKind;
        try {
            player_->play(playback);
        } catch (const std::exception&) {
            // No further attempt until the output changes or the user asks again.
            player_->stop(true);
            failed = true;
            errorMessage.set(sessionFailure);
        }
        return;
    }
    // The texture is forgotten only when there is no focus session. Switching the sound off or
    // suspending it mid-session keeps the snapshot, so the same texture returns afterwards.
    if (!isFocus(session)) snapshot_.reset();
    // Suspension cuts the sound at once; in other cases the player may fade out.
    player_->stop(suspended);
}

bool FocusSoundController::startPreview(const std::optional<FocusSession>& session, std::int64_t trees,
                                        const std::string& speciesID, const FocusSoundSettings& settings) {
    auto level = currentLevel(settings);
    // Checked before anything is stopped, so a refused request leaves a running preview and the
    // error message untouched.
    if (suspended || isFocus(session) || !level) return false;

    FocusSoundPlayback playback;
    playback.sessionID = UUID::random();
    playback.texture = textureFor(trees, speciesID);
    playback.remainingSeconds = previewSeconds;
    playback.level = *level;
    playback.noiseKind = settings.noiseKind;
    playback.isPreview = true;

    // Has to come before play(), because stopping afterwards would silence the new preview and
    // cancel its timer.
    stopPreview(true);
    failed = false;
    errorMessage.set(std::nullopt);
    try {
        player_->play(playback);
    } catch (const std::exception&) {
        player_->stop(true);
        errorMessage.set(previewStartFailure);
        return false;
    }
    // Recorded only after play() succeeded, so a failed start leaves no preview for sync() to
    // continue.
    preview_ = Preview{playback, now_() + previewSeconds};
    isPreviewing.set(true);
    std::weak_ptr<int> alive = lifetime_;
    previewScheduler_->schedule(previewSeconds, [this, alive] {
        if (!alive.lock() || !isPreviewing.get()) return;
        // Stopping cancels the scheduler, so this fires once.
        stopPreview(false);
        // Called through a copy, so the handler may replace onChange while it runs. By now the
        // preview is cleared, and a sync from here deals with the session alone.
        if (auto handler = onChange) handler();
    });
    return true;
}

void FocusSoundController::stopPreview(bool immediately) {
    // Without a preview the player must be left alone, as it may be playing session noise.
    if (!preview_) return;
    preview_.reset();
    isPreviewing.set(false);
    previewScheduler_->cancel();
    player_->stop(immediately);
}

void FocusSoundController::outputDidChange() {
    stopPreview(true);
    player_->stop(true);
    // Read after the old sound has stopped and before onChange, so the owner's sync sees the new
    // output with the failure already cleared.
    output.set(outputProvider_());
    failed = false;
    errorMessage.set(std::nullopt);
    if (auto handler = onChange) handler();
}

} // namespace orvane

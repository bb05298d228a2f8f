// After every change of the session timer: the session's sound, the system Focus, the interval
// chime and the published progress follow the timer. And the one description of a wallpaper frame
// that every forest view draws from.

#include "session/FocusAppController.h"

#include "model/sound/YouTubeLink.h"
#include "persistence/WorldStore.h"
#include "world/layout/ForestLayoutCatalog.h"
#include "world/theme/ForestTheme.h"

#include <cmath>
#include <exception>

namespace orvane {

namespace {
// Sixtieths, so that a whole session publishes at most 61 values however long it runs.
double roundedToSixtieths(double progress) {
    if (progress >= 1) return 1;
    if (!(progress > 0)) return 0;   // negative and NaN
    // 0.51 gives 30.6, rounded to 31, so 31/60. 0.995 rounds up to 60/60, so 1 can be published
    // slightly before the session ends.
    return std::round(progress * 60) / 60;
}
} // namespace

// The audio, the system Focus and the chime work from the timer itself and run first; the
// published session, progress and clock follow. Only the progress is rounded, while the clock gets
// the remaining seconds as they are.
void FocusAppController::syncFromTimer() {
    syncSessionAudio();
    systemFocus_->sessionDidChange(timer_->activeSession);
    updateIntervalChime();
    double rounded = roundedToSixtieths(timer_->progress());
    activeSession_.set(timer_->activeSession);
    timerProgress_.set(rounded);
    clock_.update(timer_->remainingSeconds());
}

// Also runs after a change of the wallpaper settings, and with no active session, so apply() has
// to be given the whole state each time.
void FocusAppController::syncSessionAudio() {
    sessionAudio_->apply(timer_->activeSession, timer_->remainingSeconds(), firstWorldTreeCount(),
                         wallpaperSettings_.get().focusSound);
}

// Writes to the store directly instead of through saveWallpaperSettings(), so that saving a
// position does not set off another audio sync. The position in memory changes only after the
// write succeeded.
void FocusAppController::saveYouTubeProgress(const YouTubeProgress& progress, const std::string& link) {
    const auto& youtube = wallpaperSettings_.get().focusSound.youtube;
    if (link != youtube.link) return;   // a position of a link that is no longer chosen
    if (youtube.progress && *youtube.progress == progress) return;
    YouTubeProgress stored = progress;
    // Unusable parts are replaced one by one and the rest is kept: an invalid video id is emptied,
    // while a negative index or a negative or non-finite time becomes 0.
    if (!YouTubeLink::isValidVideoID(stored.videoID)) stored.videoID.clear();
    if (stored.playlistIndex < 0) stored.playlistIndex = 0;
    if (!std::isfinite(stored.seconds) || stored.seconds < 0) stored.seconds = 0;
    WallpaperSettings copy = wallpaperSettings_.get();
    copy.focusSound.youtube.progress = stored;
    try {
        store_.saveWallpaperSettings(copy);
    } catch (const std::exception& error) {
        setPersistenceErrorMessage(saveFailure("ORVANE could not save your playback position.", error));
        return;
    }
    wallpaperSettings_.set(std::move(copy));
}

// Counts the whole intervals that have passed and chimes when the count rises. With 10 minutes, a
// planned 1500 seconds and 880 remaining, 620 / 600 rounds down to 1, so the first chime sounds.
void FocusAppController::updateIntervalChime() {
    const auto& session = timer_->activeSession;
    if (!session) return;
    // A pause returns before the count is touched, so the running session picks up where it left
    // off.
    if (session->status != SessionStatus::running || session->kind != SessionKind::focus) return;
    std::int64_t minutes = settings_.get().chimeIntervalMinutes;
    if (minutes <= 0) return;
    // Capped at one day, in minutes, before the conversion to seconds.
    double interval = static_cast<double>(minutes > 1440 ? 1440 : minutes) * 60;
    // Each session counts from 0; a count left from an earlier one would swallow its first chimes.
    if (chimeSessionID_ != session->id) {
        chimeSessionID_ = session->id;
        lastChimeIndex_ = 0;
    }
    double remaining = timer_->remainingSeconds();
    if (!(remaining > 1)) return;   // nothing chimes in the last second, nor on a NaN
    double passed = std::floor((session->plannedDurationSeconds - remaining) / interval);
    // A sane session is at most a day long, so the count is small; guard the conversion anyway.
    std::int64_t index = passed > 0 ? (passed < 1e9 ? static_cast<std::int64_t>(passed) : 1000000000) : 0;
    // Within a session the count never goes back. If the remaining time grows, nothing chimes
    // until a new interval is reached.
    if (lastChimeIndex_ >= index) return;
    // However long the main thread was busy, one chime sounds and the count jumps to now.
    lastChimeIndex_ = index;
    duckFocusSound();
    feedback_->playChime();
}

ForestSlice FocusAppController::currentForestSlice() const { return wallpaperForest().slice; }

// Keeps the forest slice and the placement between calls and recomputes them only when needed,
// because each frame description asks for them. The reference leads to the kept object, whose
// contents a later call may replace.
const FocusAppController::WallpaperForest& FocusAppController::wallpaperForest() const {
    WallpaperForest& kept = wallpaperForest_;
    if (kept.worldRevision != worldState_.revision() || kept.worldIDRevision != activeWorldID_.revision()) {
        kept.slice = ForestLayoutCatalog::currentSlice(worldState_.get().objects, activeWorldID_.get());
        kept.worldRevision = worldState_.revision();
        kept.worldIDRevision = activeWorldID_.revision();
        // The placement depends on the world's objects and the layout, so a new slice makes the
        // old slot invalid. Clearing the seed forces a new one for the same session.
        kept.placementSeed.reset();
    }
    const auto& session = activeSession_.get();
    // An empty seed differs from any id, so the slot is computed once per session and slice.
    // Without a session an old slot may remain, but wallpaperRenderState() reads it only during a
    // focus.
    if (session && kept.placementSeed != session->id) {
        kept.placement = ForestLayoutCatalog::nextPlacementSlot(worldState_.get().objects, session->id, kept.slice.layout.id,
                                                                activeWorldID_.get());
        kept.placementSeed = session->id;
    }
    return kept;
}

// One reason is enough. A session of any kind counts, so a break throttles drawing as a focus
// does.
bool FocusAppController::shouldThrottleRendering() const {
    if (activeSession_.get()) return true;
    if (isRenderingThrottled_.get()) return true;
    if (systemReduceMotionEnabled_.get()) return true;
    const auto& wallpaper = wallpaperSettings_.get();
    if (wallpaper.reduceMotion) return true;
    return wallpaper.performanceMode == WallpaperPerformanceMode::reduced;
}

// Builds a complete, independent frame from the published values, not from the timer.
// wallpaperForest() uses the same activeSession_, so the slot read here belongs to the session
// being drawn.
WallpaperRenderState FocusAppController::wallpaperRenderState() const {
    const WallpaperForest& forest = wallpaperForest();
    const ForestSlice& slice = forest.slice;
    WallpaperRenderState state;

    const auto& session = activeSession_.get();
    // Only a focus grows a tree; during a break the preview stays unset.
    if (session && session->kind == SessionKind::focus) {
        const WorldPlacementSlot& slot = forest.placement;
        WallpaperTreePreview preview;
        preview.placementId = slot.placementId;
        preview.positionX = slot.x;
        preview.positionY = slot.y;
        // A species recorded on the session comes first, so choosing another one meanwhile does
        // not change the growing tree. The current setting fills in only when the session has
        // none.
        preview.treeSpeciesID = session->rewardTreeSpeciesID.value_or(settings_.get().selectedTreeSpeciesID);
        preview.progress = timerProgress_.get();
        preview.isPaused = session->status == SessionStatus::paused;
        preview.plannedDurationSeconds = session->plannedDurationSeconds;
        preview.forestLayoutID = slice.layout.id;
        state.preview = preview;
    }
    if (const auto& effect = completionEffect_.get()) {
        // The effect is passed on only if its object is in the slice being drawn; otherwise there
        // would be no tree to show it on.
        for (const auto& object : slice.objects)
            if (object.id == effect->objectId) {
                state.completionEffect = effect;
                break;
            }
    }
    state.isRenderingThrottled = shouldThrottleRendering();
    state.wallpaperSettings = wallpaperSettings_.get();
    state.systemReduceMotionEnabled = systemReduceMotionEnabled_.get();
    state.theme = ForestTheme::active();
    state.canvasLayout = WallpaperCanvasLayout::standard();
    state.forestIndex = slice.index;
    state.forestLayoutID = slice.layout.id;
    // Counts the trees of this slice, not of the whole world.
    state.forestTreeCount = static_cast<std::int64_t>(slice.objects.size());
    state.isFocusActive = session && session->kind == SessionKind::focus;
    state.showsPlacementMap = false;
    state.forcesStandardCanvasLayout = false;
    state.objects = slice.objects;
    return state;
}

} // namespace orvane

// The sound source controls of the sound settings and cards: the listening level of the current
// output, the YouTube link, the ten-second previews and "Start Music" for the running focus.

#include "session/FocusAppController.h"

#include "model/sound/YouTubeLink.h"
#include "platform/foundation/Text.h"

#include <cmath>

namespace orvane {

// Turns the sound controls into settings changes or playback commands. Level and link edits change
// a copy of the wallpaper settings and go through saveWallpaperSettings(), which also syncs the
// session's audio. The playback controls first look at the timer: during a focus they authorize
// its session, sync and retry, otherwise they start a preview. A paused focus counts as active
// here, because only the session's kind is tested.
bool FocusAppController::isFocusSessionActive() const {
    return timer_->activeSession && timer_->activeSession->kind == SessionKind::focus;
}

// Returns false when the output no longer matches or the save fails.
bool FocusAppController::updateFocusSoundSettings(const std::string& outputID, double level) {
    const auto& output = focusSound_->output.get();
    // A level sent for an output that was just unplugged must not land on another one.
    if (!output || output->id != outputID) return false;
    // 1.7 becomes 1 and -0.2 becomes 0. NaN and both infinities become 0, so a broken value ends
    // in silence, not full volume.
    double clamped = !std::isfinite(level) || level < 0 ? 0 : (level >= 1 ? 1 : level);
    WallpaperSettings changed = wallpaperSettings_.get();
    // YouTube keeps its own levels per output; the other sources share one table.
    if (changed.focusSound.source == FocusSoundSource::youtube) changed.focusSound.youtube.levelsByOutput[outputID] = clamped;
    else changed.focusSound.levelsByOutput[outputID] = clamped;
    return saveWallpaperSettings(changed);
}

// Blank text removes the link. Text that cannot be parsed returns false and changes nothing.
bool FocusAppController::setYouTubeLink(const std::string& text) {
    std::string link;
    if (!platform::text::isBlank(text)) {
        auto parsed = YouTubeLink::parse(text);
        if (!parsed) return false;
        link = parsed->watchURL();
    }
    WallpaperSettings changed = wallpaperSettings_.get();
    auto& youtube = changed.focusSound.youtube;
    // Compares the form built by watchURL(), not the typed text, so entering the same link again
    // keeps the saved position.
    if (link != youtube.link) {
        youtube.link = link;
        youtube.progress.reset();   // a new link starts from its own beginning
    }
    return saveWallpaperSettings(changed);
}

// Acts as a switch: what is playing is stopped, otherwise a preview starts. Spotify starts one
// only when there is no session at all, YouTube when there is no focus session, and noise gets the
// session passed along.
void FocusAppController::applyFocusSoundSource() {
    const auto& sound = wallpaperSettings_.get().focusSound;
    switch (sound.source) {
    case FocusSoundSource::spotify: {
        auto& spotify = sessionAudio_->spotify();
        if (spotify.isPreviewing.get()) spotify.stop();
        else if (!timer_->activeSession) spotify.startPreview(sound.spotify.playlist, sound.spotify.hasConsented);
        break;
    }
    case FocusSoundSource::noise:
        if (focusSound_->isPreviewing.get()) {
            focusSound_->stopPreview(false);
            if (focusSound_->onChange) focusSound_->onChange();
        } else {
            focusSound_->startPreview(timer_->activeSession, firstWorldTreeCount(),
                                      settings_.get().selectedTreeSpeciesID, sound);
        }
        break;
    case FocusSoundSource::youtube: {
        auto& youtube = sessionAudio_->youtube();
        if (youtube.isPresented.get()) {
            // Dismissed for this session, so its own playback does not come back by itself.
            youtube.dismissedSessionID = youtube.sessionID;
            youtube.stop();
        } else if (!isFocusSessionActive()) {
            const auto& output = focusSound_->output.get();
            youtube.startPreview(sound.youtube, output ? std::optional<std::string>(output->id) : std::nullopt);
        }
        break;
    }
    }
}

void FocusAppController::syncSpotifyPlayback() {
    const auto& sound = wallpaperSettings_.get().focusSound;
    auto& spotify = sessionAudio_->spotify();
    if (isFocusSessionActive()) {
        // Set before the sync, so that the audio already finds this session authorized when the
        // settings are applied; the retry comes last.
        sessionAudio_->authorizedSessionID = timer_->activeSession->id;
        syncSessionAudio();
        spotify.retry();
    } else {
        spotify.startPreview(sound.spotify.playlist, sound.spotify.hasConsented);
    }
}

void FocusAppController::syncYouTubePlayback() {
    const auto& sound = wallpaperSettings_.get().focusSound;
    auto& youtube = sessionAudio_->youtube();
    if (isFocusSessionActive()) {
        // Marks the current playback as dismissed before stopping it, as applyFocusSoundSource()
        // does. Only then is the running session authorized and playback tried again.
        youtube.dismissedSessionID = youtube.sessionID;
        youtube.stop();
        sessionAudio_->authorizedSessionID = timer_->activeSession->id;
        syncSessionAudio();
        youtube.retry();
    } else {
        youtube.stop();
        const auto& output = focusSound_->output.get();
        // Without a current output the preview starts with no output id.
        youtube.startPreview(sound.youtube, output ? std::optional<std::string>(output->id) : std::nullopt);
    }
}

} // namespace orvane

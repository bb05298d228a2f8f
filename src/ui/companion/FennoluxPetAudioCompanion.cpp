// The audio companion: while the session's sound comes from Spotify or YouTube, the pet widens
// for the audio controls (and the video), shows itself, and afterwards goes back to its place and
// visibility. And the video plays only while the pet can be seen.

#include "ui/companion/FennoluxPetWindowController.h"

#include "audio/SessionAudioCoordinator.h"
#include "platform/foundation/UserDefaults.h"
#include "session/FocusAppController.h"

namespace orvane {

namespace display = platform::display;

FennoluxPetWindowController::AudioPresentation FennoluxPetWindowController::audioPresentation(bool youtubePresented,
                                                                                            bool spotifyOwned,
                                                                                            bool spotifyError) {
    // A Spotify failure alone brings the companion up, so the user sees it with its retry.
    return {youtubePresented || spotifyOwned || spotifyError, youtubePresented && !spotifyError && !spotifyOwned};
}

void FennoluxPetWindowController::followAudio() {
    auto& audio = controller_.sessionAudio();
    audioSubscription_.push_back(audio.youtube().isPresented.observe([this](const bool&) { audioChanged(); }));
    audioSubscription_.push_back(audio.spotify().isOwned.observe([this](const bool&) { audioChanged(); }));
    audioSubscription_.push_back(audio.spotify().errorMessage.observe([this](const auto&) { audioChanged(); }));
    audioChanged();
}

void FennoluxPetWindowController::audioChanged() {
    auto& audio = controller_.sessionAudio();
    auto presentation = audioPresentation(audio.youtube().isPresented(), audio.spotify().isOwned(),
                                          audio.spotify().errorMessage().has_value());
    if (lastAudioPresentation_ == presentation) return;
    lastAudioPresentation_ = presentation;
    // Applied on a later turn, after the change that caused it has run its course.
    std::weak_ptr<bool> weak = alive_;
    loop_.post([this, weak, presentation] {
        if (!weak.expired()) applyAudioPresentation(presentation);
    });
}

void FennoluxPetWindowController::applyAudioPresentation(const AudioPresentation& presentation) {
    if (presentation.shown && showsAudioControls()) {
        if (showsVideo() != presentation.video) {
            showsVideo.set(presentation.video);
            applyPanelSize(false);
        }
        return;
    }
    if (showsAudioControls() == presentation.shown) return;
    isChangingAudioPresentation_ = true;
    showsVideo.set(presentation.shown && presentation.video);
    if (presentation.shown) {
        makePanelIfNeeded();
        finishResize();
        wasVisibleBeforeAudio_ = isVisible();
        frameBeforeAudio_ = panelFrame();
        showsAudioControls.set(true);
        if (showsActions()) {
            showsActions.set(false);
            applyPanelSize(false);
        }
        applyPanelSize(false);
        show();
    } else {
        showsAudioControls.set(false);
        applyPanelSize(false);
        if (frameBeforeAudio_ && panel_) {
            auto size = panelContentSize();
            display::Rect back{frameBeforeAudio_->midX() - size.width / 2, frameBeforeAudio_->minY(), size.width, size.height};
            setPanelFrame(clampedPanelFrame(back), isVisible());
            saveFrame();
            preferences_.remove(audioCompanionOriginKey);
        }
        frameBeforeAudio_.reset();
        // A pet the user had hidden goes away again with the music.
        if (!wasVisibleBeforeAudio_) hide();
    }
    refreshRenderingState();
    isChangingAudioPresentation_ = false;
}

void FennoluxPetWindowController::updateVideoPlaybackAvailability(bool available) {
    auto& youtube = controller_.sessionAudio().youtube();
    youtube.playbackAvailable = available;
    youtube.reconcilePlayback();
    if (!available) youtube.saveCheckpoint();
}

} // namespace orvane

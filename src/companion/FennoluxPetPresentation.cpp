/*
 * Maps a timer presentation to what the pet shows. The controller overload builds that
 * presentation and passes it on; the other copies the shared fields, then picks pose, texts and
 * click behaviour by mode.
 */
#include "companion/FennoluxPetPresentation.h"

namespace orvane {

FennoluxPetPresentation FennoluxPetPresentation::make(FocusAppController& controller, Date now, bool showsCompletion) {
    return make(FloatingTimerPresentation::make(controller, now, showsCompletion));
}

FennoluxPetPresentation FennoluxPetPresentation::make(const FloatingTimerPresentation& timer) {
    using Case = FloatingTimerPresentation::Mode::Case;
    FennoluxPetPresentation p;
    p.mode = timer.mode;
    p.detailText = timer.detail;
    p.accent = timer.accent;
    p.primaryAction = timer.primaryAction;
    p.secondaryAction = timer.secondaryAction;
    // Both flags start false, so a mode that does not set them neither opens quick focus nor lets
    // the eyes follow. With no default branch, an unhandled mode would leave with an empty status
    // line and no badge.
    switch (timer.mode.value) {
    case Case::idle:
        p.animation = FennoluxPetAnimation::idle();
        p.statusText = "Ready to focus";
        p.opensQuickFocus = true;
        p.allowsMouseLook = true;
        break;
    case Case::focusRunning:
        p.animation = FennoluxPetAnimation::running();
        p.badgeText = timer.headline;
        p.statusText = timer.eyebrow;
        break;
    // Both pauses look alike; only the headline and eyebrow tell them apart.
    case Case::focusPaused:
    case Case::breakPaused:
        p.animation = FennoluxPetAnimation::waiting();
        p.badgeText = timer.headline;
        p.statusText = timer.eyebrow;
        p.allowsMouseLook = true;
        break;
    case Case::focusCompleted:
        p.animation = FennoluxPetAnimation::jumping();
        p.badgeText = "Focus complete";
        p.statusText = "Focus complete";
        break;
    // The badge is fixed text here, so the headline moves to the status line.
    case Case::presetFocusReady:
        p.animation = FennoluxPetAnimation::waving();
        p.badgeText = "Focus ready";
        p.statusText = timer.headline;
        p.opensQuickFocus = true;
        p.allowsMouseLook = true;
        break;
    case Case::breakRunning:
        // Shares the idle pose, but the eyes do not follow the pointer.
        p.animation = FennoluxPetAnimation::idle();
        p.badgeText = timer.headline;
        p.statusText = timer.eyebrow;
        break;
    case Case::breakReady:
        p.animation = FennoluxPetAnimation::waving();
        p.badgeText = "Break ready";
        p.statusText = "Break ready";
        break;
    }
    return p;
}

} // namespace orvane

// Reactions to sleep and wake, screens, desktops, the user session, power and accessibility.

#include "app/AppDelegate.h"

#include "app/windows/QuickFocusWindowController.h"
#include "diagnostics/AppDiagnostics.h"
#include "platform/display/DisplayHost.h"
#include "platform/runloop/SignificantTimeChange.h"
#include "platform/system/SystemEvents.h"
#include "session/FocusAppController.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "wallpaper/WallpaperWindowController.h"

namespace orvane {

// Desktop switches and screen changes come once, through the system events (which the display
// feeds); the activation is the display's own.
void AppDelegate::installSystemObservers() {
    auto& e = env_.events;
    // Adapts a member function to a callback without arguments. It holds a bare this, so the
    // connections kept in observers_ must not outlive the delegate; willTerminate clears that list
    // before it closes the windows.
    auto on = [this](auto reaction) {
        return [this, reaction] { (this->*reaction)(); };
    };
    observers_.push_back(e.activeSpaceChanged.connect(on(&AppDelegate::activeSpaceDidChange)));
    observers_.push_back(e.willSleep.connect(on(&AppDelegate::willSleep)));
    observers_.push_back(e.didWake.connect(on(&AppDelegate::didWake)));
    observers_.push_back(e.screensDidSleep.connect(on(&AppDelegate::screensDidSleep)));
    observers_.push_back(e.screensDidWake.connect(on(&AppDelegate::screensDidWake)));
    observers_.push_back(e.sessionActive.observe([this](bool active) {
        if (active) sessionDidBecomeActive();
        else sessionDidResignActive();
    }));
    observers_.push_back(e.reduceMotion.observe([this](bool) { accessibilityDisplayOptionsDidChange(); }));
    observers_.push_back(e.lowPowerMode.observe([this](bool) { powerStateDidChange(); }));
    observers_.push_back(e.screenParametersChanged.connect(on(&AppDelegate::screenParametersDidChange)));
    observers_.push_back(env_.display.activeChanged.connect([this](bool active) {
        if (active) applicationDidBecomeActive();
    }));
}

// Passes on only a changed value, so callers may ask for the same state repeatedly. Without a
// controller the request is dropped.
void AppDelegate::setRenderingThrottled(bool throttled) {
    if (controller_ && controller_->isRenderingThrottled().get() != throttled) controller_->setRenderingThrottled(throttled);
}

void AppDelegate::activeSpaceDidChange() {
    env_.diagnostics.record(DiagnosticEvent::spaceChanged);
    if (wallpaperController_) wallpaperController_->refresh();
}

void AppDelegate::willSleep() {
    env_.diagnostics.record(DiagnosticEvent::systemSleep);
    if (!controller_) return;
    const auto& session = controller_->activeSession().get();
    // Read before pauseForSleep, which may take the session out of running: read afterwards, a
    // session that ran until the lid closed could count as stopped, and didWake would hand false
    // to resumeAfterWake. No session gives false too.
    wasRunningBeforeSleep_ = session && session->status == SessionStatus::running;
    if (fennoluxPetWindowController_) fennoluxPetWindowController_->setDisplayAwake(false);
    controller_->pauseForSleep();
    setRenderingThrottled(true);
}

void AppDelegate::didWake() {
    env_.diagnostics.record(DiagnosticEvent::systemWake);
    // The day, the zone or the clock may have moved on while the machine slept.
    env_.loop.timeChanges().notify();
    // The time change above goes out even without a controller; everything from here on needs one.
    if (!controller_) return;
    if (fennoluxPetWindowController_) fennoluxPetWindowController_->setDisplayAwake(true);
    controller_->resumeAfterWake(wasRunningBeforeSleep_);
    // Used up by this wake, so that a second wake with no sleep between them does not resume on
    // the strength of the earlier sleep.
    wasRunningBeforeSleep_ = false;
    // Low power mode decides whether the throttle from willSleep is lifted: off passes false and
    // drawing goes back to full rate, on passes true and nothing changes.
    setRenderingThrottled(env_.events.lowPowerMode.get());
    if (wallpaperController_) wallpaperController_->refresh();
}

// Display sleep touches only the companion (whether it may animate), never the session.
void AppDelegate::screensDidSleep() {
    if (fennoluxPetWindowController_) fennoluxPetWindowController_->setDisplayAwake(false);
}
void AppDelegate::screensDidWake() {
    if (fennoluxPetWindowController_) fennoluxPetWindowController_->setDisplayAwake(true);
}

void AppDelegate::sessionDidResignActive() {
    if (fennoluxPetWindowController_) fennoluxPetWindowController_->setUserSessionActive(false);
    // Throttled whatever the power mode; sessionDidBecomeActive asks the power mode again on
    // return.
    setRenderingThrottled(true);
}

void AppDelegate::sessionDidBecomeActive() {
    if (fennoluxPetWindowController_) fennoluxPetWindowController_->setUserSessionActive(true);
    setRenderingThrottled(env_.events.lowPowerMode.get());
}

void AppDelegate::accessibilityDisplayOptionsDidChange() {
    // Compared first, so the controller is set only when its copy differs from the system's value.
    if (controller_ && controller_->systemReduceMotionEnabled().get() != env_.events.reduceMotion.get())
        controller_->setSystemReduceMotionEnabled(env_.events.reduceMotion.get());
}

void AppDelegate::powerStateDidChange() { setRenderingThrottled(env_.events.lowPowerMode.get()); }

void AppDelegate::screenParametersDidChange() {
    auto screen = statusButtonScreen();
    // With no icon frame known, or no screen found at its centre, the limits get nullopt instead
    // of keeping the area of a screen that may be gone.
    timerSurfaceLimits_.updateAvailableSize(screen ? std::optional(screen->visibleFrame) : std::nullopt, popoverVerticalInset);
    if (quickFocusWindowController_) {
        quickFocusWindowController_->updateSurfaceLimits();
        auto* panel = quickFocusWindowController_->panel();
        // The limits are updated even for a hidden panel, but only a visible one is moved.
        if (panel && panel->isVisible()) quickFocusWindowController_->reposition();
    }
    if (wallpaperController_) wallpaperController_->refresh();
}

// Runs on gaining activation only, since the observer ignores its loss.
void AppDelegate::applicationDidBecomeActive() {
    if (controller_) controller_->refreshProjectFolders();
}

} // namespace orvane

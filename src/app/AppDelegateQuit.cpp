// Whether a quit may proceed, the clean-up before it, and the tear-down.

#include "app/AppDelegate.h"

#include "app/StatusPopover.h"
#include "app/services/GlobalHotKeyMonitor.h"
#include "app/windows/DashboardWindowController.h"
#include "app/windows/DisplaySetupWindowController.h"
#include "app/windows/QuickFocusWindowController.h"
#include "diagnostics/AppDiagnostics.h"
#include "platform/display/Window.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/TaskHandle.h"
#include "session/FocusAppController.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "updates/UpdateController.h"
#include "wallpaper/WallpaperWindowController.h"

namespace orvane {

void AppDelegate::terminate() {
    if (terminated_) return;
    switch (shouldTerminate()) {
    case TerminateReply::now: finishTermination(); break;
    case TerminateReply::later:
    case TerminateReply::cancel: break;
    }
}

AppDelegate::TerminateReply AppDelegate::shouldTerminate() {
    if (updateController_ && updateController_->installationRequested() && controller_ && controller_->updateBlockingActivityExists())
        return TerminateReply::cancel;
    if (!controller_) return TerminateReply::now;
    auto& spotify = controller_->sessionAudio().spotify();
    auto& focus = controller_->systemFocus();
    if (!spotify.isEngaged() && !focus.isFocusOn().get() && !focus.hasWorker()) return TerminateReply::now;
    if (isCleaningUpForQuit_) return TerminateReply::later;
    isCleaningUpForQuit_ = true;
    controller_->sessionAudio().suspendAll();
    env_.loop.post(weakly([](AppDelegate& self) { self.quitCleanupTask(); }));
    return TerminateReply::later;
}

void AppDelegate::quitCleanupTask() {
    auto replied = std::make_shared<bool>(false);
    auto reply = [this, replied, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired() || *replied) return;
        *replied = true;
        replyToApplicationShouldTerminate(true);
    };
    controller_->systemFocus().shutDown(systemFocusShutDownLimit, [this, reply, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        // The Spotify worker normally ends within its own time limits; a quit never waits on it
        // for more than a few seconds.
        pending_.push_back(env_.loop.oneShot(spotifyQuitPatience, reply));
        waitForSpotifyWorker(reply);
    });
}

void AppDelegate::waitForSpotifyWorker(std::function<void()> then) {
    auto worker = controller_->sessionAudio().spotify().worker();
    if (!worker || worker->isFinished()) return then();
    // Read again once it ends: another worker may have started meanwhile. A worker that never
    // ends keeps this waiter until the controller drops it.
    worker->whenFinished(weakly([then = std::move(then)](AppDelegate& self) { self.waitForSpotifyWorker(then); }));
}

void AppDelegate::replyToApplicationShouldTerminate(bool shouldTerminate) {
    if (shouldTerminate) finishTermination();
}

void AppDelegate::finishTermination() {
    if (terminated_) return;
    terminated_ = true;
    willTerminate();
    if (onTerminated) onTerminated();
}

void AppDelegate::willTerminate() {
    env_.diagnostics.record(DiagnosticEvent::appTerminating);
    // What could not be saved gets a last chance: the disk may have room again, or the folder be
    // writable, with no later change to carry it.
    if (controller_) controller_->retryPendingCompletion();
    observers_.clear();
    releaseNoticeObservation_ = {};
    whatsNewLaunchTimer_.cancel();
    pending_.clear();
    if (controller_) platform::display::Window::unhandledKeyHandler() = nullptr;
    if (globalHotKeyMonitor_) globalHotKeyMonitor_->unregister();
    if (controller_) controller_->sessionAudio().suspendAll();
    if (quickFocusWindowController_) quickFocusWindowController_->hide();
    if (fennoluxPetWindowController_) fennoluxPetWindowController_->close();
    if (displaySetupWindowController_ && displaySetupWindowController_->window()) displaySetupWindowController_->window()->close();
    if (dashboardWindowController_) {
        if (auto* window = dashboardWindowController_->window()) {
            auto held = window->shared_from_this();
            held->close();
            if (dashboardWindowController_->window() == held.get()) dashboardWindowController_->windowDidClose(*held);
        }
    }
    popover_->performClose();
    closeStatusMenu();
    if (wallpaperController_) wallpaperController_->closeAllWindows();
    // Last, after the windows wrote what they keep of themselves.
    settingsRetry_->cancel();
    env_.defaults.retryWrite();
}

} // namespace orvane

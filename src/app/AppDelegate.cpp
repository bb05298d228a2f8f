#include "app/AppDelegate.h"

#include "app/AboutWindow.h"
#include "app/InstanceAlerts.h"
#include "app/MainMenuBar.h"
#include "app/StatusPopover.h"
#include "app/notices/WhatsNewWindowController.h"
#include "app/services/GlobalHotKeyMonitor.h"
#include "app/windows/DashboardWindowController.h"
#include "app/windows/DisplaySetupWindowController.h"
#include "app/windows/QuickFocusWindowController.h"
#include "diagnostics/AppDiagnostics.h"
#include "diagnostics/DiagnosticsExport.h"
#include "diagnostics/DisplayInventory.h"
#include "persistence/WorldStore.h"
#include "platform/dbus/SettingLoans.h"
#include "platform/display/DisplayHost.h"
#include "platform/display/StatusItem.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/AsyncProcess.h"
#include "platform/shortcuts/DoNotDisturb.h"
#include "platform/ui/ApplicationEnvironment.h"
#include "platform/system/DesktopBackdrop.h"
#include "platform/system/DesktopHotKey.h"
#include "platform/system/HandedOverRequest.h"
#include "platform/system/RequestLine.h"
#include "platform/system/SystemEvents.h"
#include "session/FocusAppController.h"
#include "session/SessionAnnouncer.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "updates/UpdateController.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/WallpaperWindowController.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace orvane {

namespace display = platform::display;

AppDelegate::AppDelegate(AppEnvironment environment)
    : env_(std::move(environment)),
      releaseNotice_(std::make_unique<ReleaseNotice>(env_.version.version, env_.version.build, env_.defaults, env_.runner, env_.loop)),
      popover_(std::make_unique<StatusPopover>(env_.display, env_.loop)),
      popoverResize_(env_.loop),
      foregroundWindows_([display = &env_.display](ActivationPolicy policy) {
          display->setListsNormalWindows(policy == ActivationPolicy::regular);
      }),
      settingsRetry_(std::make_unique<platform::WriteRetry>(env_.loop, [defaults = &env_.defaults] { return defaults->retryWrite(); })) {}

AppDelegate::~AppDelegate() {
    alive_.reset();
    // What the views were handed points into this delegate's services.
    if (installedProgramEnvironment_) platform::ui::ApplicationEnvironment::shared().reset();
    if (display::Window::unhandledKeyHandler() && controller_) display::Window::unhandledKeyHandler() = nullptr;
}

std::function<void()> AppDelegate::weakly(std::function<void(AppDelegate&)> action) {
    std::weak_ptr<bool> alive = alive_;
    return [this, alive, action = std::move(action)] {
        if (!alive.expired()) action(*this);
    };
}

MainThreadHangWatchdog::Configuration AppDelegate::watchdogConfiguration() {
    MainThreadHangWatchdog::Configuration c;
    c.blockedLimit = 20;
    c.busyLimit = 180;
    c.pollInterval = 1.0;
    c.ignoresHangsWhileDebugging = true;
    return c;
}

void AppDelegate::finishLaunching() {
    // 1. Fonts, once per process.
    if (env_.registerFonts) env_.registerFonts();

    // 3. Another copy of the program holds the single-instance lock. A start that only asks for
    // Quick Focus (the desktop's hot key) hands that to it and quits without a word.
    if (isOtherEditionRunning()) {
        if (handedOverToRunningCopy()) terminate();
        else showOtherEditionAlertAndQuit();
        return;
    }
    // Without the lock this copy cannot know that no other is at work on the store, and one
    // started later could not find it: it says why and stops before opening the store. (A start
    // for Quick Focus has looked for a copy to hand it to before it came here.)
    if (lockFailure_) {
        env_.alerts.runModal(unavailableLockAlert(*lockFailure_));
        terminate();
        return;
    }

    // Temporary files of settings writes that a killed copy left half-way: nothing will finish them.
    // Only those of the files written there: the person may keep files of their own beside them.
    const std::pair<std::filesystem::path, std::vector<std::string>> written[] = {
        {platform::paths::configDirectory(), {platform::UserDefaults::fileName}},
        {platform::dbus::SettingLoans::savedSettingsFolder(),
         {platform::shortcuts::savedSettingsFileName, platform::system::DesktopHotKey::memoryFileName,
          platform::system::DesktopBackdrop::memoryFileName}},
    };
    for (const auto& [folder, files] : written)
        for (const auto& removed : platform::paths::removeStaleTemporaries(folder, files))
            platform::SystemLog::shared().log(platform::LogLevel::info, AppDiagnostics::logSubsystem, "App",
                                              "removed a temporary file left by an interrupted write: " + removed.string());

    // 4. Diagnostics.
    env_.diagnostics.record(DiagnosticEvent::appLaunched);
    if (std::find(env_.arguments.begin(), env_.arguments.end(), MainThreadHangWatchdog::recoveredFromHangArgument) != env_.arguments.end())
        env_.diagnostics.record(DiagnosticEvent::recoveredFromHang);

    // The hot key (step 22) is asked for here: on a Wayland session the desktop lends it from a
    // thread of its own while the steps below take their seconds, and until it holds the key goes
    // to whatever program is in front. A press that comes early waits for the loop, which turns
    // once launching is done.
    registerGlobalHotKey();

    // 5. Watchdog.
    if (env_.makeWatchdog) {
        auto watchdog = env_.makeWatchdog(watchdogConfiguration());
        if (watchdog) {
            // Everything the hang path needs is known before the watch starts: on a hang it only
            // counts the relaunch in the program's defaults file and starts the new copy.
            auto plan = MainThreadHangWatchdog::RelaunchPlan::make(env_.defaults.file().value_or(std::filesystem::path()), env_.executable);
            watchdog->onHang = [plan](const MainThreadHangWatchdog::Hang&) { handleMainThreadHang(plan); };
            watchdog->start();
            hangWatchdog_ = std::move(watchdog);
        }
    }

    // 6. Render caches, emptied on memory pressure.
    ForestRenderingCacheCoordinator::shared().watch(env_.events);

    // 7. Appearance: the stored theme; "system" follows the desktop's colour scheme. With it,
    // what the views of every window get from the program: the desktop's text size, links that
    // open in the desktop's default application, and the program becoming active again.
    observers_.push_back(followDesktopColorScheme(env_.events.colorScheme));
    applyToApplication(storedOrvaneAppearanceTheme());
    installProgramEnvironment();

    // 8. Activation policy: accessory.
    env_.display.setListsNormalWindows(false);

    // The person's settings file could not be used as it stood: it was kept aside when it was
    // read, and only this launch can say where. Said before the store, whose failure ends the run.
    if (const auto& unusable = env_.defaults.unusable())
        env_.alerts.runModal({ModalAlert::Style::warning, unusableDefaultsMessage, unusable->sentence(), {"OK"}});
    // A change that cannot be written (a read-only folder, a full disk) is kept for the run and
    // written again until it goes through, and the person hears why once, whichever window made
    // it. Changes may come from other threads: the alert and the retry wait for the main loop.
    if (env_.defaults.lastWriteFailure()) {
        settingsRetry_->schedule();
        tellOfUnsavedSettings();
    }
    observers_.push_back(env_.defaults.changed.connect([this, alive = std::weak_ptr<bool>(alive_)](const std::string&) {
        if (alive.expired() || env_.defaults.lastWriteSucceeded()) return;
        env_.loop.post([this, alive] {
            if (alive.expired()) return;
            if (!env_.defaults.lastWriteSucceeded()) settingsRetry_->schedule();
            tellOfUnsavedSettings();
        });
    }));

    // 9. Store.
    try {
        store_ = env_.openStore();
        if (!store_) throw std::runtime_error("The store could not be opened.");
    } catch (const std::exception& error) {
        showStoreOpenFailureAndQuit(error.what());
        return;
    }

    // The store opened, but nothing can be saved to it (a file the program may only read, a
    // folder it may not write in, a full disk): said now, before anything is lost to it.
    if (const auto& problem = store_->writeProblem())
        env_.alerts.runModal({ModalAlert::Style::warning, FocusAppController::unsavableStoreMessage,
                              *problem + " " + FocusAppController::unsavableStoreConsequence, {"OK"}});

    // 10. Controller.
    controller_ = env_.makeController(*store_);
    sessionAnnouncer_ = std::make_unique<SessionAnnouncer>(*controller_, env_.loop);

    // 11. Updates.
    FocusAppController* c = controller_.get();
    std::weak_ptr<bool> alive = alive_;
    updateController_ = std::make_unique<UpdateController>(
        env_.defaults,
        [alive, c] { return alive.expired() || c->updateBlockingActivityExists(); }, env_.alerts, env_.loop, env_.makeUpdater, env_.updateInfo);
    updateController_->start();

    // 12. Release notice.
    releaseNotice_->evaluateLaunch(controller_->hasCompletedOnboarding().get() || store_->isDisplaySetupCompleted());

    // 13. What's New window.
    whatsNewWindowController_ = std::make_unique<WhatsNewWindowController>(*controller_, *releaseNotice_, env_.display);
    releaseNotice_->whatsNewPresenter = weakly([](AppDelegate& self) {
        if (self.whatsNewWindowController_) self.whatsNewWindowController_->present();
    });

    // 14. Reduce motion.
    controller_->setSystemReduceMotionEnabled(env_.events.reduceMotion.get());

    // 15. Wallpaper windows.
    WallpaperWindowController::Options wallpaperOptions;
    wallpaperOptions.backdrop.sessionBusAddress = env_.sessionBusAddress;
    wallpaperOptions.waylandSession = env_.waylandSession;
    wallpaperController_ = std::make_unique<WallpaperWindowController>(*controller_, env_.display, env_.loop, std::move(wallpaperOptions));

    // 16. Quick Focus.
    quickFocusWindowController_ = std::make_unique<QuickFocusWindowController>(*controller_, env_.display, env_.loop);
    quickFocusWindowController_->anchorProvider = [alive, this]() -> std::optional<QuickFocusWindowAnchor> {
        if (alive.expired() || !fennoluxPetWindowController_) return std::nullopt;
        return fennoluxPetWindowController_->quickFocusAnchor();
    };
    quickFocusWindowController_->onNavigate = [alive, this](DashboardNavigationState::Destination destination) {
        if (!alive.expired()) navigate(destination);
    };
    quickFocusWindowController_->onTogglePibbet = weakly([](AppDelegate& self) { self.toggleFennolux(); });

    // 17. Companion.
    fennoluxPetWindowController_ = std::make_shared<FennoluxPetWindowController>(
        *controller_, env_.defaults, env_.display, env_.loop, weakly([](AppDelegate& self) { self.showQuickFocus(); }),
        weakly([](AppDelegate& self) { self.showPopover(); }));

    // 18. Dashboard.
    dashboardWindowController_ = std::make_unique<DashboardWindowController>(
        *controller_, env_.display, env_.loop, updateController_.get(), fennoluxPetWindowController_,
        weakly([](AppDelegate& self) { self.toggleFennolux(); }), [] {}, [] {});
    dashboardWindowController_->onWindowOpenChanged = [alive, this](bool open) {
        if (!alive.expired()) foregroundWindows_.setOpen(open, ForegroundWindowLifecycle::WindowRole::dashboard);
    };
    dashboardWindowController_->menuBar = [alive, this]() {
        return DashboardWindowController::TopBar{alive.expired() ? platform::ui::View() : makeMenuBar(*this), menuBarHeight};
    };

    // 19. First wallpaper.
    wallpaperController_->apply(controller_->wallpaperSettings().get());

    // 20. Tray item and popover.
    installStatusItem();

    // 21. Main menu, and its key equivalents in every window.
    mainMenu_ = std::make_unique<MainMenu>(makeMainMenu());
    display::Window::unhandledKeyHandler() = [alive, this](display::Window&, const display::KeyEvent& event) {
        return !alive.expired() && handleKeyEquivalent(event);
    };

    // 22. Hot key: asked for above, before the store, the windows and the first forest.

    // 23. System observers.
    installSystemObservers();

    // 24. Low power.
    setRenderingThrottled(env_.events.lowPowerMode.get());

    // 25. Deferred checks.
    scheduleDisplaySetupCheck();
    scheduleWhatsNewOnLaunch();

    // Presses of the hot key whose later starts reached this copy while it launched are presses
    // made before Quick Focus could show: heard now, they are taken as such, not as presses that
    // hide the panel this launch is about to show.
    if (instanceLock_) instanceLock_->hearWaiting();
    launchDone_ = true;
    // Started by the desktop's hot key while no copy ran.
    if (asksForQuickFocus()) env_.display.runForLaunch(env_.launch, weakly([](AppDelegate& self) { self.showQuickFocus(); }));
    // Presses of the hot key while the launch waited (an alert open): nothing was shown then for
    // them to hide, so each asks for Quick Focus to be shown.
    for (const std::string& request : std::exchange(requestsDuringLaunch_, {})) answerHandedOverRequest(request, true);
}

void AppDelegate::installProgramEnvironment() {
    auto& program = platform::ui::ApplicationEnvironment::shared();
    installedProgramEnvironment_ = true;
    observers_.push_back(env_.events.textScalingFactor.sink(
        [](double factor) { platform::ui::ApplicationEnvironment::shared().setDynamicTypeSize(platform::ui::dynamicTypeSizeForTextScale(factor)); }));
    program.setOpenURL([runner = &env_.runner, loop = &env_.loop](const std::string& url) {
        platform::openWithDefaultApplication(*runner, *loop, url);
    });
    program.setActivation(&env_.display.activeChanged);
}

bool AppDelegate::isOtherEditionRunning() {
    if (!env_.acquireInstanceLock) return false;
    auto attempt = env_.acquireInstanceLock();
    switch (attempt.result) {
    case platform::system::SingleInstanceLock::Result::acquired:
        instanceLock_ = std::move(attempt.lock);
        // Held in the places left; those that could not be used are for whoever looks at the log.
        if (!attempt.error.empty())
            platform::SystemLog::shared().log(platform::LogLevel::info, AppDiagnostics::logSubsystem, "App",
                                              "single-instance lock held elsewhere: " + attempt.error);
        return false;
    case platform::system::SingleInstanceLock::Result::heldByAnother: otherCopy_ = attempt.holder; return true;
    case platform::system::SingleInstanceLock::Result::failed:
        platform::SystemLog::shared().log(platform::LogLevel::error, AppDiagnostics::logSubsystem, "App",
                                          "single-instance lock unavailable: " + attempt.error);
        lockFailure_ = attempt.error;
        return false;
    }
    return false;
}

bool AppDelegate::asksForQuickFocus() const {
    return std::find(env_.arguments.begin(), env_.arguments.end(), quickFocusArgument) != env_.arguments.end();
}

bool AppDelegate::handedOverToRunningCopy() {
    return asksForQuickFocus() && env_.handOverToRunningCopy && env_.handOverToRunningCopy(handedOverLine(showQuickFocusRequest, env_.launch));
}

std::string AppDelegate::handedOverLine(const std::string& request, const platform::display::LaunchActivation& launch) {
    return platform::system::HandedOverRequest{request, launch.startupId, launch.activationToken}.line(platform::system::RequestLine::longestRequest - 1);
}

void AppDelegate::showOtherEditionAlertAndQuit() {
    env_.alerts.runModal(otherCopyRunningAlert(
        otherCopy_, {.executable = env_.executable.empty() ? platform::paths::executablePath() : env_.executable,
                     .home = platform::paths::homeDirectory(),
                     .dataFolder = platform::paths::applicationSupportDirectory()}));
    terminate();
}

void AppDelegate::showStoreOpenFailureAndQuit(const std::string& error) {
    env_.diagnostics.record(DiagnosticEvent::storeOpenFailed);
    env_.alerts.runModal({ModalAlert::Style::critical, "ORVANE could not open local data.",
                          "No focus session was started and no volatile fallback was used.\n\n" + error, {"Quit"}});
    terminate();
}

void AppDelegate::tellOfUnsavedSettings() {
    if (toldOfUnsavedSettings_ || terminated_ || isCleaningUpForQuit_) return;
    auto failure = env_.defaults.lastWriteFailure();
    if (!failure) return;  // written since, or held for a file that could not be kept aside, which was said
    toldOfUnsavedSettings_ = true;
    env_.alerts.runModal({ModalAlert::Style::warning, unsavedSettingsMessage, failure->sentence(), {"OK"}});
}

void AppDelegate::registerGlobalHotKey() {
    GlobalHotKeyMonitor::Options options;
    options.waylandSession = env_.waylandSession;
    options.desktop.sessionBusAddress = env_.sessionBusAddress;
    options.desktop.currentDesktop = env_.currentDesktop;
    options.desktop.name = "ORVANE Quick Focus";
    options.desktop.shortcutID = "quick-focus";
    options.desktop.command = {env_.executable.empty() ? platform::paths::executablePath().string() : env_.executable.string(),
                               quickFocusArgument};
    options.desktop.loop = &env_.loop;
    auto monitor = std::make_unique<GlobalHotKeyMonitor>(env_.display, weakly([](AppDelegate& self) { self.showQuickFocus(); }),
                                                         std::move(options));
    // What the program saved of the person's keyboard shortcuts cannot be used: its binding may
    // stay in their list, and only they can say what it held. Said once a run, not while quitting.
    monitor->onUnusableLoans = [alive = std::weak_ptr<bool>(alive_), this](const std::vector<std::string>& sentences) {
        if (alive.expired() || sentences.empty() || toldOfUnusableHotKey_ || isCleaningUpForQuit_ || terminated_) return;
        toldOfUnusableHotKey_ = true;
        std::string informative;
        for (const std::string& sentence : sentences) informative += sentence + " ";
        env_.alerts.runModal({ModalAlert::Style::warning, unusableHotKeyMessage, informative + unusableHotKeyAdvice, {"OK"}});
    };
    monitor->registerHotKey();
    globalHotKeyMonitor_ = std::move(monitor);
    // Later starts run by the desktop's keybinding hand their request to this copy.
    if (instanceLock_) {
        bool listening = instanceLock_->listen(env_.loop, [alive = std::weak_ptr<bool>(alive_), this](const std::string& request) {
            if (alive.expired() || terminated_) return;
            if (launchDone_) answerHandedOverRequest(request);
            else requestsDuringLaunch_.push_back(request);
        });
        if (!listening)
            platform::SystemLog::shared().log(platform::LogLevel::error, AppDiagnostics::logSubsystem, "App",
                                              "later starts cannot reach this copy: no folder of the lock holds its socket");
    }
}

void AppDelegate::answerHandedOverRequest(const std::string& line, bool askedDuringLaunch) {
    auto request = platform::system::HandedOverRequest::parse(line);
    if (askedDuringLaunch && request.command == quickFocusRequest) request.command = showQuickFocusRequest;
    auto* panel = quickFocusWindowController_ ? quickFocusWindowController_->panel() : nullptr;
    bool shown = panel && panel->isVisible();
    bool shows = request.command == quickFocusRequest || (request.command == showQuickFocusRequest && !shown);
    // Quick Focus takes the keyboard as the later start's: what the desktop handed that start
    // dates its activation (a window manager that guards the keyboard refuses an older date).
    env_.display.runForLaunch({request.startupId, request.activationToken}, [this, shows] {
        if (shows) showQuickFocus();
    });
}

void AppDelegate::handleMainThreadHang(const MainThreadHangWatchdog::RelaunchPlan& plan) {
    if (MainThreadHangWatchdog::consumeRelaunchBudget(platform::SystemClock::shared().now(), plan))
        MainThreadHangWatchdog::spawnRelaunch(plan);
    ::_exit(1);
}

// MARK: first-run setup

void AppDelegate::scheduleDisplaySetupCheck() {
    env_.loop.post(weakly([](AppDelegate& self) { self.showDisplaySetupIfNeeded(); }));
}

void AppDelegate::showDisplaySetupIfNeeded() {
    if (!controller_ || terminated_) return;
    if (controller_->hasCompletedOnboarding().get() || controller_->activeSession().get() || controller_->activeTimerPresetRun().get()) return;
    showDisplaySetup(!controller_->shouldPresentDisplaySetup());
}

void AppDelegate::showDisplaySetup(bool startsAtFirstFocus) {
    auto setup = std::make_unique<DisplaySetupWindowController>(*controller_, updateController_.get(), startsAtFirstFocus,
                                                                weakly([](AppDelegate& self) { self.showPopover(); }), env_.display,
                                                                env_.loop);
    std::weak_ptr<bool> alive = alive_;
    setup->onWindowOpenChanged = [alive, this](bool open) {
        if (!alive.expired()) foregroundWindows_.setOpen(open, ForegroundWindowLifecycle::WindowRole::setup);
    };
    setup->menuBar = [alive, this] { return alive.expired() ? platform::ui::View() : makeMenuBar(*this); };
    displaySetupWindowController_ = std::move(setup);
    displaySetupWindowController_->show();
}

// MARK: What's New on launch

void AppDelegate::scheduleWhatsNewOnLaunch() {
    if (!releaseNotice_->announcesOnLaunch()) return;
    pending_.push_back(env_.loop.oneShot(whatsNewDelay, weakly([](AppDelegate& self) { self.presentWhatsNewOrRetry(); })));
}

void AppDelegate::presentWhatsNewOrRetry() {
    if (tryPresentWhatsNew()) return;
    whatsNewLaunchTimer_ = env_.loop.repeating(whatsNewRetryInterval, weakly([](AppDelegate& self) { self.tryPresentWhatsNew(); }));
}

bool AppDelegate::tryPresentWhatsNew() {
    if (releaseNotice_->announcesOnLaunch()) {
        if (!controller_) return false;
        if (!controller_->hasCompletedOnboarding().get()) return false;
        if (controller_->activeSession().get()) return false;
        if (controller_->activeTimerPresetRun().get()) return false;
        if (controller_->pendingBreakKind().get()) return false;
        if (isPopoverShown()) return false;
        if (displaySetupWindowController_ && displaySetupWindowController_->window() &&
            displaySetupWindowController_->window()->isVisible())
            return false;
        releaseNotice_->acknowledge();
        releaseNotice_->presentWhatsNew();
    }
    whatsNewLaunchTimer_.cancel();
    return true;
}

} // namespace orvane

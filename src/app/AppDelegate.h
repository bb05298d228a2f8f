#pragma once

// The owner of every long-lived object of the program. It builds them once, in a fixed order,
// when the program has finished launching (`finishLaunching`), keeps them for the life of the
// process and tears them down at termination. Its other operations are the tray item and its
// popover, the main menu and its commands, the reactions to system events and the quit.
//
// Everything runs on the main run loop except the hang handler, which runs on the watchdog's
// thread. Callbacks handed to window controllers and views hold the delegate weakly and do
// nothing once it is gone.

#include "app/MainMenu.h"
#include "app/ModalAlert.h"
#include "app/services/MainThreadHangWatchdog.h"
#include "app/windows/DeferredWindowResize.h"
#include "app/windows/ForegroundWindowLifecycle.h"
#include "platform/display/Geometry.h"
#include "platform/display/LaunchActivation.h"
#include "platform/display/Screen.h"
#include "platform/observe/Signal.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/WriteRetry.h"
#include "platform/system/SingleInstanceLock.h"
#include "platform/ui/MenuItem.h"
#include "ui/design/DashboardNavigationState.h"
#include "ui/timer/TimerSurfaceLimits.h"
#include "updates/ReleaseNotice.h"
#include "updates/UpdateConfiguration.h"
#include "updates/Updater.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {
class ProcessRunning;
class UserDefaults;
} // namespace orvane::platform
namespace orvane::platform::display {
class DisplayHost;
class StatusItem;
class Window;
} // namespace orvane::platform::display
namespace orvane::platform::system {
struct SystemEvents;
}

namespace orvane {

class AboutWindow;
class AppDiagnostics;
class DashboardWindowController;
class DiagnosticsExport;
class DisplayInventory;
class DisplaySetupWindowController;
class FennoluxPetWindowController;
class FocusAppController;
class GlobalHotKeyMonitor;
class QuickFocusWindowController;
class SavePanel;
class SessionAnnouncer;
class StatusPopover;
class UpdateController;
class WallpaperWindowController;
class WhatsNewWindowController;
class WorldStore;

// What the delegate is built on: the process's services, and the ways tests replace them.
struct AppEnvironment {
    platform::RunLoop& loop;
    platform::display::DisplayHost& display;
    platform::system::SystemEvents& events;
    platform::UserDefaults& defaults;
    AppDiagnostics& diagnostics;
    ModalAlertPresenter& alerts;
    SavePanel& savePanel;
    platform::ProcessRunning& runner;
    std::vector<std::string> arguments;  // the launch arguments, without the program's name
    // The program's own executable, which a hang starts again (empty: this process's).
    std::filesystem::path executable{};

    // Opens the store in its default folder; throws when it cannot.
    std::function<std::unique_ptr<WorldStore>()> openStore;
    std::function<std::unique_ptr<FocusAppController>(WorldStore&)> makeController;
    std::function<platform::system::SingleInstanceLock::Attempt()> acquireInstanceLock;
    std::function<std::unique_ptr<MainThreadHangWatchdog>(const MainThreadHangWatchdog::Configuration&)> makeWatchdog;
    std::function<void()> registerFonts;
    UpdaterFactory makeUpdater;
    InfoDictionary updateInfo = UpdateConfiguration::buildInformation();
    ReleaseNotice::BundleVersion version;
    std::filesystem::path statusIconFile;  // drawn as a template image; the "scope" symbol without it
    // An icon theme folder holding the tray's symbolic icons (see StatusImage), which trays that
    // load icons by name draw in their panel's colour; none: the drawn image only.
    std::filesystem::path statusIconTheme{};
    std::filesystem::path logoFile;        // the About window's picture
    // The bus on which the desktop's backdrop is reached (empty: the session bus).
    std::string sessionBusAddress{};
    // The session runs on Wayland, and its XDG_CURRENT_DESKTOP: how the desktop delivers the hot key.
    bool waylandSession = false;
    std::string currentDesktop{};
    // Hands a request to the copy of the program that holds the lock, waiting a few seconds for one
    // that is still starting to listen; true once that copy has it (see SingleInstanceLock::handOver).
    std::function<bool(const std::string& request)> handOverToRunningCopy{};
    // What the desktop handed this start for the window it asks for (its startup notification id,
    // its activation token): Quick Focus takes the keyboard with it, here or in the copy that runs.
    platform::display::LaunchActivation launch{};
};

class AppDelegate {
public:
    enum class TerminateReply { cancel, now, later };

    static constexpr const char* popoverDidOpenNotification = "orvane.popover.didOpen";
    static constexpr platform::display::Size initialPopoverSize{320, 326};
    static constexpr double popoverVerticalInset = 32;
    static constexpr double popoverResizeDuration = 0.18;
    static constexpr double whatsNewDelay = 2.0;
    static constexpr double whatsNewRetryInterval = 10.0;
    static constexpr double spotifyQuitPatience = 5.0;
    static constexpr double systemFocusShutDownLimit = 3.0;
    static constexpr double menuBarHeight = 28;
    // The launch argument that asks for Quick Focus (the desktop's hot key runs the program so),
    // and the request that hands it to a copy that runs already: the hot key shows Quick Focus or,
    // when it is shown, hides it.
    static constexpr const char* quickFocusArgument = "--quick-focus";
    static constexpr const char* quickFocusRequest = "quick-focus";
    // Said at launch when the settings file could not be used as it stood.
    static constexpr const char* unusableDefaultsMessage = "ORVANE could not read all of your settings.";
    // Said once a run when a change to the settings could not be written.
    static constexpr const char* unsavedSettingsMessage = "ORVANE cannot save your settings.";
    // Said when what it saved of the desktop's keyboard shortcuts could not be used.
    static constexpr const char* unusableHotKeyMessage = "ORVANE could not read what it saved of your keyboard shortcuts.";
    static constexpr const char* unusableHotKeyAdvice =
        "If \"ORVANE Quick Focus\" is still listed among your custom shortcuts in Settings > Keyboard, remove it there, then "
        "remove that file.";
    // The request of a start that found the lock taken by a copy still starting: the hot key was
    // pressed again while the program started, and the copy that starts shows Quick Focus itself,
    // so this request leaves it shown rather than hiding it.
    static constexpr const char* showQuickFocusRequest = "show-quick-focus";
    // The line that hands `request` to the running copy, with what the desktop handed this start.
    static std::string handedOverLine(const std::string& request, const platform::display::LaunchActivation& launch);

    explicit AppDelegate(AppEnvironment environment);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // --- Start-up
    void finishLaunching();
    static MainThreadHangWatchdog::Configuration watchdogConfiguration();
    // Ends the process with status 1 at once, after starting a relaunch when the budget allows.
    [[noreturn]] static void handleMainThreadHang(const MainThreadHangWatchdog::RelaunchPlan& plan);
    void showDisplaySetupIfNeeded();
    void showDisplaySetup(bool startsAtFirstFocus);
    bool tryPresentWhatsNew();

    // --- Tray item and popover
    void refreshStatusItem();
    void statusItemClicked(platform::display::PointerButton button, std::optional<platform::display::Rect> iconFrame,
                           std::optional<std::uint64_t> pressedAt);
    void showPopover();
    void togglePopover();
    void popoverDidClose();
    void resizePopover(platform::display::Size size);
    bool isPopoverShown() const;
    platform::display::Size popoverContentSize() const;
    bool statusItemHasNotice() const { return statusItemShowsBadge_; }

    // --- Main menu and commands
    // Enables an item and sets its title and check mark for the present state.
    bool validateMenuItem(MainMenuItem& item) const;
    // A fresh main menu, validated.
    MainMenu validatedMainMenu() const;
    void perform(MenuAction action);
    // A key press that no window's content used: the main menu's key equivalents.
    bool handleKeyEquivalent(const platform::display::KeyEvent& event);
    void navigate(DashboardNavigationState::Destination destination);
    std::optional<platform::display::Screen> targetScreen() const;
    void exportDiagnostics();

    // --- System events
    void activeSpaceDidChange();
    void willSleep();
    void didWake();
    void screensDidSleep();
    void screensDidWake();
    void sessionDidResignActive();
    void sessionDidBecomeActive();
    void accessibilityDisplayOptionsDidChange();
    void powerStateDidChange();
    void screenParametersDidChange();
    void applicationDidBecomeActive();

    // --- Quit
    // Asks to quit, as "Quit ORVANE", the fatal alerts and the system do.
    void terminate();
    TerminateReply shouldTerminate();
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    void willTerminate();
    // The display connection ended with the session: tear down without asking.
    void connectionLost() { finishTermination(); }
    bool hasTerminated() const { return terminated_; }
    bool isCleaningUpForQuit() const { return isCleaningUpForQuit_; }
    // Runs once the program has torn down: the owner ends the run loop.
    std::function<void()> onTerminated;

    // --- What tests and the owner look at
    FocusAppController* controller() const { return controller_.get(); }
    WorldStore* store() const { return store_.get(); }
    ReleaseNotice& releaseNotice() { return *releaseNotice_; }
    UpdateController* updateController() const { return updateController_.get(); }
    WallpaperWindowController* wallpaperController() const { return wallpaperController_.get(); }
    QuickFocusWindowController* quickFocusWindowController() const { return quickFocusWindowController_.get(); }
    FennoluxPetWindowController* fennoluxPetWindowController() const { return fennoluxPetWindowController_.get(); }
    DashboardWindowController* dashboardWindowController() const { return dashboardWindowController_.get(); }
    DisplaySetupWindowController* displaySetupWindowController() const { return displaySetupWindowController_.get(); }
    WhatsNewWindowController* whatsNewWindowController() const { return whatsNewWindowController_.get(); }
    GlobalHotKeyMonitor* globalHotKeyMonitor() const { return globalHotKeyMonitor_.get(); }
    MainThreadHangWatchdog* hangWatchdog() const { return hangWatchdog_.get(); }
    platform::display::StatusItem* statusItem() const { return statusItem_.get(); }
    platform::display::Window* popoverWindow() const;
    platform::display::Window* statusMenuWindow() const { return statusMenuWindow_.get(); }
    const MainMenu* mainMenu() const { return mainMenu_.get(); }
    void setMainMenu(std::unique_ptr<MainMenu> menu) { mainMenu_ = std::move(menu); }
    void applicationDidUpdate();
    TimerSurfaceLimits& timerSurfaceLimits() { return timerSurfaceLimits_; }
    ForegroundWindowLifecycle& foregroundWindows() { return foregroundWindows_; }
    bool wasRunningBeforeSleep() const { return wasRunningBeforeSleep_; }
    bool hasWhatsNewLaunchTimer() const { return whatsNewLaunchTimer_.isScheduled(); }
    platform::Signal<>& menuNeedsUpdate() { return menuNeedsUpdate_; }

private:
    // Start-up steps
    bool isOtherEditionRunning();
    bool asksForQuickFocus() const;
    bool handedOverToRunningCopy();
    void showOtherEditionAlertAndQuit();
    // `askedDuringLaunch`: it came while this copy was still launching.
    void answerHandedOverRequest(const std::string& line, bool askedDuringLaunch = false);
    void showStoreOpenFailureAndQuit(const std::string& error);
    // Tells the person, once a run, that their settings cannot be written and why.
    void tellOfUnsavedSettings();
    void installProgramEnvironment();
    void registerGlobalHotKey();
    void installStatusItem();
    void installSystemObservers();
    void scheduleDisplaySetupCheck();
    void scheduleWhatsNewOnLaunch();
    void presentWhatsNewOrRetry();

    // Commands' bodies shared with other callers
    void showQuickFocus();
    // Says where the active session stands once `window`, a surface just shown on it (Quick
    // Focus, the popover), takes the keyboard: its focused control says only itself ("Pause").
    void sayActiveSessionWhenKey(platform::display::Window* window);
    void openDashboard();
    void toggleFennolux();
    void showWhatsNew();
    void performEditCommand(MenuAction action);
    void showAbout();
    void showStatusMenu(const platform::display::Rect& iconFrame);
    void closeStatusMenu();
    std::vector<platform::ui::MenuItem> statusMenuItems();

    void setRenderingThrottled(bool throttled);
    std::optional<platform::display::Rect> statusButtonFrame() const;
    std::optional<platform::display::Screen> statusButtonScreen() const;
    std::function<void()> weakly(std::function<void(AppDelegate&)> action);
    void quitCleanupTask();
    void waitForSpotifyWorker(std::function<void()> then);
    void finishTermination();

    AppEnvironment env_;

    // Fields in the order the program builds them.
    std::unique_ptr<UpdateController> updateController_;
    std::unique_ptr<ReleaseNotice> releaseNotice_;
    std::unique_ptr<WhatsNewWindowController> whatsNewWindowController_;
    platform::Timer whatsNewLaunchTimer_;
    platform::Subscription releaseNoticeObservation_;
    std::unique_ptr<WorldStore> store_;
    std::unique_ptr<FocusAppController> controller_;
    // Says each start, pause, resume and early end of a session, whatever caused it.
    std::unique_ptr<SessionAnnouncer> sessionAnnouncer_;
    platform::Subscription activeSessionSaid_;
    std::unique_ptr<WallpaperWindowController> wallpaperController_;
    // The companion's window; absent only when the launch ended before step 17.
    std::shared_ptr<FennoluxPetWindowController> fennoluxPetWindowController_;
    std::unique_ptr<QuickFocusWindowController> quickFocusWindowController_;
    std::unique_ptr<GlobalHotKeyMonitor> globalHotKeyMonitor_;
    std::unique_ptr<platform::display::StatusItem> statusItem_;
    std::unique_ptr<StatusPopover> popover_;
    TimerSurfaceLimits timerSurfaceLimits_;
    DeferredWindowResize popoverResize_;
    // Opened, and its page has not yet said what size it wants.
    bool popoverAwaitsItsSize_ = false;
    std::unique_ptr<DashboardWindowController> dashboardWindowController_;
    std::unique_ptr<DisplaySetupWindowController> displaySetupWindowController_;
    ForegroundWindowLifecycle foregroundWindows_;
    bool wasRunningBeforeSleep_ = false;
    bool isCleaningUpForQuit_ = false;
    std::unique_ptr<MainThreadHangWatchdog> hangWatchdog_;

    std::unique_ptr<platform::system::SingleInstanceLock> instanceLock_;
    // Who holds the lock, when another copy does and said so.
    std::optional<platform::system::SingleInstanceLock::Holder> otherCopy_;
    // Why no place could hold the lock.
    std::optional<std::string> lockFailure_;
    // Requests handed over before the launch was done (an alert of the launch waited), carried
    // out once it is.
    bool launchDone_ = false;
    std::vector<std::string> requestsDuringLaunch_;
    std::unique_ptr<MainMenu> mainMenu_;
    std::unique_ptr<AboutWindow> aboutWindow_;
    std::unique_ptr<DisplayInventory> displayInventory_;
    std::unique_ptr<DiagnosticsExport> diagnosticsExport_;
    std::shared_ptr<platform::display::Window> statusMenuWindow_;
    std::optional<platform::display::Rect> lastIconFrame_;
    bool statusItemShowsBadge_ = false;
    std::vector<platform::Subscription> observers_;
    std::vector<platform::Timer> pending_;
    platform::Signal<> menuNeedsUpdate_;
    bool terminated_ = false;
    bool toldOfUnusableHotKey_ = false;
    bool toldOfUnsavedSettings_ = false;
    // Writes the settings again after a write failed, until one goes through.
    std::unique_ptr<platform::WriteRetry> settingsRetry_;
    bool installedProgramEnvironment_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane

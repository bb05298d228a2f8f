#pragma once

// Switches the desktop's Do Not Disturb on while a focus session runs and off when it stops, by
// running shortcuts: the program's own "ORVANE Focus" with the input "on" or "off", or the user's
// own pair. One long-lived object on the main thread, owned by the session engine; the settings
// page shows and edits it, and the shell switches it off at quit.

#include "focusmode/ShortcutRunning.h"
#include "model/session/FocusSession.h"
#include "model/settings/SystemFocusSettings.h"
#include "platform/observe/Published.h"
#include "platform/observe/Signal.h"
#include "platform/runloop/RunLoop.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {
class UserDefaults;
}

namespace orvane {

class SystemFocusController {
public:
    static constexpr const char* focusShortcutName = "ORVANE Focus";
    static constexpr int installWatchPolls = 45;
    static constexpr double testDuration = 3;

    using OpenShortcutFile = std::function<bool(const std::filesystem::path&)>;

    // A null runner runs nothing; without user defaults nothing is read or written; a null open
    // function adds the file to the shortcuts folder; a null loop is the main run loop.
    // Construction switches the Focus off when an earlier run of the program left it on.
    SystemFocusController(std::unique_ptr<ShortcutRunning> runner = nullptr, platform::UserDefaults* defaults = nullptr,
                          OpenShortcutFile openShortcutFile = nullptr, double installPollInterval = 2,
                          platform::RunLoop* loop = nullptr);
    ~SystemFocusController();
    SystemFocusController(const SystemFocusController&) = delete;
    SystemFocusController& operator=(const SystemFocusController&) = delete;

    // Always in normalised form.
    const platform::Published<SystemFocusSettings>& settings() const { return settings_; }
    // The last successful switch turned the Focus on (mirrored in "systemFocus.engaged").
    const platform::Published<bool>& isFocusOn() const { return isFocusOn_; }
    // Names from the last successful listing.
    const platform::Published<std::vector<std::string>>& availableShortcuts() const { return availableShortcuts_; }
    const platform::Published<bool>& isLoadingShortcuts() const { return isLoadingShortcuts_; }
    const platform::Published<bool>& isTesting() const { return isTesting_; }
    // The program's shortcut was added and the program waits to see it listed.
    const platform::Published<bool>& isAwaitingInstall() const { return isAwaitingInstall_; }
    // The last sentence for the user.
    const platform::Published<std::optional<std::string>>& errorMessage() const { return errorMessage_; }
    // Whether the desktop offers the program's own shortcut a way to switch Do Not Disturb; no
    // value until a check has told.
    const platform::Published<std::optional<bool>>& isDoNotDisturbAvailable() const { return isDoNotDisturbAvailable_; }
    // Announced before any of the published fields above changes.
    platform::Signal<> objectWillChange;

    // A switch is running or about to.
    bool hasWorker() const { return hasWorker_; }
    bool sessionWantsFocus() const { return sessionWantsFocus_; }
    bool isShuttingDown() const { return isShuttingDown_; }

    // The active session after a change of the session timer: the Focus is wanted exactly while a
    // running focus session exists.
    void sessionDidChange(const std::optional<FocusSession>& session);
    // The only way the settings change: normalised, stored and acted on. A record equal to the
    // current one after normalisation changes nothing, not even the error.
    void updateSettings(const SystemFocusSettings& newSettings);
    // At quit: the Focus is wanted off from now on. `done` runs once, when no switch runs any
    // more or `budget` seconds have passed, whichever comes first; a switch still running then
    // goes on, and the next launch switches off whatever it leaves on.
    void shutDown(double budget, std::function<void()> done);

    // Lists the user's shortcuts; while the program waits for its own shortcut, finding it there
    // switches the feature on. `done`, when given, runs afterwards.
    void refreshShortcuts(std::function<void()> done = nullptr);
    // Asks the runner whether the desktop offers a way to switch Do Not Disturb.
    void checkDoNotDisturb();
    // Adds the program's shortcut and watches for it: a listing every poll interval, 45 at most.
    void installShortcut();
    // Switches the Focus on for three seconds, then off. Ignored while a focus session owns the
    // Focus, while a test runs, or without a complete pair of the user's own shortcuts.
    void testFocus(std::function<void()> done = nullptr);

    // The program's shortcut document in `resourceFolder` (at its top, else in
    // "Resources/Shortcuts"), if there is one.
    static std::optional<std::filesystem::path> focusShortcutURL(const std::filesystem::path& resourceFolder);
    // The folder the user's shortcuts live in, which the settings page opens for them.
    static std::filesystem::path shortcutsFolder();
    // The sentence for a failed run of the shortcut `name`, and what the shortcut said about why.
    static std::string shortcutErrorMessage(const std::string& name, ShortcutRunError error);

    // The Focus state the switches must reach now.
    bool desiredFocusState() const;

private:
    struct InstallWatch;

    template <class T> void publish(platform::Published<T>& field, T value) {
        if (field.get() == value) return;
        objectWillChange.emit();
        field.set(std::move(value));
    }

    platform::RunLoop& loop() const;
    void storeEngaged(bool engaged);
    void reconcile();
    void runWorker();
    void finishWorker();
    // Runs `then` once no worker exists, waiting for a worker that starts meanwhile too.
    void whenNoWorker(std::function<void()> then);
    void installWatchPoll(const std::shared_ptr<InstallWatch>& watch);
    void installWatchListing(const std::shared_ptr<InstallWatch>& watch);
    void cancelInstallWatch();
    void finishTest(std::function<void()> done);
    // Wraps `action` so that it does nothing once this controller is gone.
    std::function<void()> whileAlive(std::function<void()> action);

    platform::Published<SystemFocusSettings> settings_;
    platform::Published<bool> isFocusOn_{false};
    platform::Published<std::vector<std::string>> availableShortcuts_;
    platform::Published<bool> isLoadingShortcuts_{false};
    platform::Published<bool> isTesting_{false};
    platform::Published<bool> isAwaitingInstall_{false};
    platform::Published<std::optional<std::string>> errorMessage_;
    platform::Published<std::optional<bool>> isDoNotDisturbAvailable_;

    std::unique_ptr<ShortcutRunning> runner_;
    platform::UserDefaults* defaults_;
    OpenShortcutFile openShortcutFile_;
    double installPollInterval_;
    platform::RunLoop* loop_;
    std::shared_ptr<InstallWatch> installWatch_;
    bool sessionWantsFocus_ = false;
    bool isShuttingDown_ = false;
    bool target_ = false;
    bool attempted_ = false;
    bool hasWorker_ = false;
    // Listings in flight: overlapping refreshes keep the loading flag up until the last ends.
    int runningListings_ = 0;
    std::vector<std::function<void()>> workerWaiters_;
    platform::Timer testWait_;
    std::vector<platform::Timer> shutDownDeadlines_;
    // Held weakly by every answer and timer, which do nothing once the controller is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace orvane

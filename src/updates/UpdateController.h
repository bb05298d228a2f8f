#pragma once

// Whether this build can update itself, and the one rule of updating: never while the user is
// focusing. No update check starts, and no update is installed by a relaunch, while a session, a
// break, a pending break or a preset run exists; an update that is ready at such a time waits
// until the user asks for it ("Install Update…"). The menu, the update settings and the first-run
// setup show its published state. Main thread only.
//
// Linux ships no update framework, so the program makes no `Updater` and `start` leaves updates
// unavailable; the controller is still whole, for a build that brings one.

#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"
#include "updates/UpdateConfiguration.h"
#include "updates/Updater.h"

#include <functional>
#include <memory>
#include <string>

namespace orvane {
class AlertPresenter;
}
namespace orvane::platform {
class RunLoop;
class UserDefaults;
} // namespace orvane::platform

namespace orvane {

class UpdateController final : public UpdaterDelegate {
public:
    // "staging" (exactly) under this key also offers the staging channel's updates.
    static constexpr const char* updateChannelKey = "ORVANEUpdateChannel";

    // Starts nothing. `isSessionActive` is the update-blocking test; `alerts` shows the refusal of
    // a check the user asked for; the can-check observation reports back through `loop`. Without
    // `makeUpdater` there is no updater to start, and `info` is read by `start`.
    UpdateController(platform::UserDefaults& defaults, std::function<bool()> isSessionActive, AlertPresenter& alerts,
                     platform::RunLoop& loop, UpdaterFactory makeUpdater = {},
                     InfoDictionary info = UpdateConfiguration::buildInformation());
    ~UpdateController() override;
    UpdateController(const UpdateController&) = delete;
    UpdateController& operator=(const UpdateController&) = delete;

    // True once the updater has started.
    const platform::Published<bool>& isAvailable() const { return isAvailable_; }
    // The sentence the update settings show.
    const platform::Published<std::string>& status() const { return status_; }
    // An update is ready and its installation waits for the user.
    const platform::Published<bool>& hasDeferredInstallation() const { return hasDeferredInstallation_; }
    const platform::Published<bool>& automaticallyChecksForUpdates() const { return automaticallyChecksForUpdates_; }
    // Sets the updater's automatic checks too while it runs.
    void setAutomaticallyChecksForUpdates(bool enabled);
    const platform::Published<bool>& canCheckForUpdates() const { return canCheckForUpdates_; }
    // The framework has announced that it will install an update (quitting then waits for focus to end).
    bool installationRequested() const { return installationRequested_; }

    // Once per process: with a valid configuration and an updater, starts it.
    void start();
    // "Check for Updates…" and "Install Update…": refused with an alert during focus; else runs a
    // postponed installation, or asks the updater to check now.
    void checkForUpdates();

    // UpdaterDelegate
    std::set<std::string> allowedChannels() const override;
    std::vector<std::string> allowedSystemProfileKeys() const override { return {}; }
    std::optional<UpdateCheckRefusal> mayPerformUpdateCheck() const override;
    void willInstallUpdate() override { installationRequested_ = true; }
    bool shouldPostponeRelaunch(std::function<void()> installation) override;
    void didAbort(const std::string& error) override;

private:
    platform::UserDefaults& defaults_;
    std::function<bool()> isSessionActive_;
    AlertPresenter& alerts_;
    platform::RunLoop& loop_;
    UpdaterFactory makeUpdater_;
    InfoDictionary info_;

    platform::Published<bool> isAvailable_{false};
    platform::Published<std::string> status_{"Updates are unavailable in this build."};
    platform::Published<bool> hasDeferredInstallation_{false};
    platform::Published<bool> automaticallyChecksForUpdates_{false};
    std::unique_ptr<Updater> updater_;
    platform::Subscription checkObservation_;
    platform::Published<bool> canCheckForUpdates_{false};
    std::function<void()> deferredInstallation_;
    bool installationRequested_ = false;
    // Held weakly by the observation's posted work, which does nothing once the controller is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace orvane

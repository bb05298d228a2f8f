#pragma once

// What the program asks of an update framework and what the framework asks back. The program
// ships no framework on Linux: `UpdateController` works through these two interfaces, and tests
// drive it with a fake `Updater`.

#include "platform/observe/Subscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane {

// The error a refused update check carries.
struct UpdateCheckRefusal {
    std::string domain;
    int code = 0;
    std::string localizedDescription;
    bool operator==(const UpdateCheckRefusal&) const = default;
};

// The framework's questions and announcements, answered by the program on the main thread.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    virtual std::set<std::string> allowedChannels() const = 0;
    // Keys of the system profile the framework may send (none).
    virtual std::vector<std::string> allowedSystemProfileKeys() const = 0;
    // None allows the check.
    virtual std::optional<UpdateCheckRefusal> mayPerformUpdateCheck() const = 0;
    virtual void willInstallUpdate() = 0;
    // True keeps `installation` (which continues the installation and relaunches) for later.
    virtual bool shouldPostponeRelaunch(std::function<void()> installation) = 0;
    virtual void didAbort(const std::string& error) = 0;
};

// The framework's updater, made not yet started.
class Updater {
public:
    virtual ~Updater() = default;
    virtual void setAutomaticallyDownloadsUpdates(bool enabled) = 0;
    virtual void setSendsSystemProfile(bool enabled) = 0;
    // None when it started; why it could not otherwise.
    virtual std::optional<std::string> start() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    // Called at once with whether a check may start now, then with every change (none when a
    // change carries no value); possibly on another thread. Ends with the subscription.
    [[nodiscard]] virtual platform::Subscription observeCanCheckForUpdates(std::function<void(std::optional<bool>)> onChange) = 0;
    // Starts a check through the framework's own windows.
    virtual void checkForUpdates() = 0;
};

// Makes an updater, not started, that asks `delegate`.
using UpdaterFactory = std::function<std::unique_ptr<Updater>(UpdaterDelegate& delegate)>;

} // namespace orvane

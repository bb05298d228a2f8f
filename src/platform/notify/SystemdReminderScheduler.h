#pragma once

#include "platform/notify/WeeklyReminderScheduler.h"

#include <filesystem>
#include <memory>

namespace orvane::platform {
class RunLoop;
class ProcessRunning;
}

namespace orvane::platform::notify {

// Weekly reminders as systemd user timers, so they arrive whether the program runs or not: one
// timer and one service per reminder, named after its identifier ("<identifier>.timer" and
// ".service" in $XDG_CONFIG_HOME/systemd/user), the service posting the notification with
// `gdbus call`. Where no user service manager answers (no systemctl, or `systemctl --user
// is-system-running` cannot reach one), the reminders live in the program instead, on wall-clock
// timers that hand them to the delivery function. The first request decides which.
//
// File writes and systemctl run off the main thread, one request after another in call order.
class SystemdReminderScheduler final : public WeeklyReminderScheduler {
public:
    enum class Mode { undecided, systemd, inProcess };

    struct Options {
        // Empty: $XDG_CONFIG_HOME/systemd/user.
        std::filesystem::path unitDirectory;
        // Runs the blocking work, in order. Empty: a worker thread of the scheduler's own. Tests
        // pass one that runs the work at once.
        std::function<void(std::function<void()>)> background;
    };

    // `runner` and `loop` must outlive the scheduler.
    SystemdReminderScheduler(RunLoop& loop, ProcessRunning& runner);
    SystemdReminderScheduler(RunLoop& loop, ProcessRunning& runner, Options options);
    // Finishes the work already asked for (a removal must reach the disk before the program ends).
    ~SystemdReminderScheduler() override;
    SystemdReminderScheduler(const SystemdReminderScheduler&) = delete;
    SystemdReminderScheduler& operator=(const SystemdReminderScheduler&) = delete;

    void schedule(NotificationRequest request) override;
    void remove(std::vector<std::string> identifiers) override;
    void pending(std::function<void(std::vector<NotificationRequest>)> completion) override;

    // As far as the main thread has heard.
    Mode mode() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace orvane::platform::notify

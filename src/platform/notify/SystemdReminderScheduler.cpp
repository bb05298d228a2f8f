/*
 * Stores weekly reminders as systemd user units, or keeps them on in-program timers where no user
 * manager answers. Each public request is queued as a background task, which first settles the
 * mode. In systemd mode the task then works on unit files and runs systemctl; otherwise it posts a
 * change to the in-process map back to the main loop. Answers to pending also return through that
 * loop. Queue order matters, because a removal followed by a schedule must leave the new reminder
 * in place.
 */
#include "platform/notify/SystemdReminderScheduler.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/SystemLog.h"
#include "platform/notify/ReminderUnits.h"
#include "platform/runloop/RunLoop.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace orvane::platform::notify {

namespace fs = std::filesystem;

namespace {

constexpr double systemctlTimeout = 30;
// A unit of ours is a few lines; anything larger was put there by someone else.
constexpr std::size_t maximumUnitBytes = 64 * 1024;

void logError(const std::string& message) {
    SystemLog::shared().log(LogLevel::error, "Kestrune", "reminders", message);
}

// Runs tasks one after another on a thread of its own; the destructor finishes the queue.
class SerialWorker {
public:
    SerialWorker() : thread_([this] { loop(); }) {}
    ~SerialWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void enqueue(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void loop() {
        for (;;) {
            // Declared inside the loop so that each task and what it captured are destroyed before
            // the next wait.
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                // The wait ends with an empty queue only when stopping, so tasks queued before
                // destruction still run.
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Runs with the mutex released, so enqueue does not wait for a slow systemctl call.
            task();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    // Declared last: the thread enters loop() at once and needs the mutex, queue and flag already
    // constructed.
    std::thread thread_;
};

// Answers of `systemctl --user is-system-running` from a manager that is there. "degraded" (some
// unit failed) is common on desktops and timers still run.
bool managerAnswers(const ProcessResult& result) {
    // Only the printed state counts, not the exit status, because systemctl exits non-zero for
    // "degraded". With output "degraded\n" the newline is trimmed and the answer is true;
    // "offline" gives false.
    if (result.outcome != ProcessResult::Outcome::exited) return false;
    std::string state = result.standardOutput;
    while (!state.empty() && (state.back() == '\n' || state.back() == ' ')) state.pop_back();
    static const std::set<std::string> present = {"initializing", "starting", "running", "degraded", "maintenance"};
    return present.count(state) > 0;
}

} // namespace

// Fields are split by thread instead of being locked: the worker side decides and touches the
// disk, the main side owns the timers. Each side has its own copy of the mode, and toMain carries
// results across.
struct SystemdReminderScheduler::Impl {
    RunLoop& loop;
    ProcessRunning& runner;
    fs::path unitDirectory;
    std::function<void(std::function<void()>)> background;
    std::unique_ptr<SerialWorker> worker;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    SystemdReminderScheduler* owner;

    // Worker side.
    Mode workerMode = Mode::undecided;

    // Main side.
    Mode mainMode = Mode::undecided;
    struct InProcessReminder {
        NotificationRequest request;
        Timer timer;
    };
    // Keyed by identifier, so there is at most one timer per reminder and iteration is already in
    // identifier order.
    std::map<std::string, InProcessReminder> inProcess;

    Impl(RunLoop& l, ProcessRunning& r, Options o, SystemdReminderScheduler* s)
        : loop(l), runner(r), unitDirectory(std::move(o.unitDirectory)), background(std::move(o.background)), owner(s) {
        // The units go beside the program's own configuration folder: /home/u/.config/app would
        // give /home/u/.config/systemd/user.
        if (unitDirectory.empty()) unitDirectory = paths::configDirectory().parent_path() / "systemd" / "user";
        if (!background) {
            worker = std::make_unique<SerialWorker>();
            // Holds a plain pointer to the worker, so background must not be called once the
            // destructor has reset it.
            background = [w = worker.get()](std::function<void()> task) { w->enqueue(std::move(task)); };
        }
    }

    // Runs `task` on the main thread unless the scheduler is gone by then.
    void toMain(std::function<void()> task) {
        std::weak_ptr<bool> weak = alive;
        loop.post([weak, task = std::move(task)] {
            if (!weak.expired()) task();
        });
    }

    // ---- worker side ----

    ProcessResult systemctl(std::vector<std::string> arguments) {
        ProcessRequest request;
        request.executable = "systemctl";
        request.arguments = {"--user"};
        request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
        request.timeout = systemctlTimeout;
        ProcessResult result = runner.run(request);
        // A non-zero exit from is-system-running is an answer, not a failure, so it is not logged.
        // The argument list must not be empty, since its first entry is read here.
        if (!result.succeeded() && arguments.front() != "is-system-running") {
            std::string what = result.outcome == ProcessResult::Outcome::failedToStart ? result.startError
                                                                                          : result.standardError;
            logError("systemctl " + arguments.front() + " failed: " + what);
        }
        return result;
    }

    // Asks the manager once and keeps the answer for the scheduler's lifetime, so reminders are
    // not split between the two modes. Call it from background tasks only: it blocks on systemctl
    // and reads workerMode without a lock.
    Mode decideMode() {
        if (workerMode == Mode::undecided) {
            workerMode = managerAnswers(systemctl({"is-system-running"})) ? Mode::systemd : Mode::inProcess;
            toMain([this, mode = workerMode] { mainMode = mode; });
        }
        return workerMode;
    }

    fs::path unitFile(const std::string& identifier, const char* suffix) const {
        return unitDirectory / (identifier + suffix);
    }

    void writeUnits(const NotificationRequest& request) {
        const std::string timerName = request.identifier + ".timer";
        std::error_code ignored;
        if (fs::exists(unitFile(request.identifier, ".timer"), ignored))
            systemctl({"disable", "--now", timerName});  // the old timer must not stay armed
        std::string error;
        // The service is written before the timer, and a failure stops the sequence, so a timer
        // whose service could not be written is never enabled.
        if (!paths::writeFileAtomically(unitFile(request.identifier, ".service"),
                                        units::serviceUnit(request, notifyingApplicationName), &error) ||
            !paths::writeFileAtomically(unitFile(request.identifier, ".timer"), units::timerUnit(request), &error)) {
            logError("cannot write the units of " + request.identifier + ": " + error);
            return;
        }
        // The manager has to read the new files before the timer is started from them.
        systemctl({"daemon-reload"});
        systemctl({"enable", "--now", timerName});
    }

    void removeUnits(const std::vector<std::string>& identifiers, bool managed) {
        // Identifiers without files are left out, so removing an unknown reminder runs no
        // systemctl at all.
        std::vector<std::string> present;
        std::error_code ignored;
        for (const auto& id : identifiers)
            if (fs::exists(unitFile(id, ".timer"), ignored) || fs::exists(unitFile(id, ".service"), ignored))
                present.push_back(id);
        if (present.empty()) return;
        // Disabling comes before deletion, while systemctl can still read the unit files. One call
        // covers them all: identifiers a and b give "disable --now a.timer b.timer".
        if (managed) {
            std::vector<std::string> arguments = {"disable", "--now"};
            for (const auto& id : present) arguments.push_back(id + ".timer");
            systemctl(arguments);
        }
        for (const auto& id : present) {
            std::error_code error;
            // Removing a file that does not exist is not an error, so a reminder with just one of
            // its two files logs nothing for the other.
            fs::remove(unitFile(id, ".timer"), error);
            if (error) logError("cannot remove " + unitFile(id, ".timer").string() + ": " + error.message());
            fs::remove(unitFile(id, ".service"), error);
            if (error) logError("cannot remove " + unitFile(id, ".service").string() + ": " + error.message());
        }
        // Lets the manager forget the units whose files are now gone.
        if (managed) systemctl({"daemon-reload"});
    }

    std::vector<NotificationRequest> readUnits() const {
        std::vector<NotificationRequest> found;
        std::error_code error;
        // A missing or unreadable directory sets the error and yields an empty list.
        for (fs::directory_iterator it(unitDirectory, error), end; !error && it != end; it.increment(error)) {
            const fs::path& file = it->path();
            if (file.extension() != ".timer") continue;
            auto text = paths::readFile(file, maximumUnitBytes);
            if (!text) continue;
            auto request = units::requestFromTimer(*text);
            // The user's other timers share this directory. A file counts only if it parses and
            // its name matches the identifier inside: a copy of a.timer saved as b.timer is
            // skipped.
            if (request && request->identifier + ".timer" == file.filename().string()) found.push_back(*request);
        }
        // Directory order is unspecified, while callers expect the list ordered by identifier.
        std::sort(found.begin(), found.end(),
                  [](const NotificationRequest& a, const NotificationRequest& b) { return a.identifier < b.identifier; });
        return found;
    }

    // ---- main side ----

    void arm(InProcessReminder& reminder) {
        // Needs a trigger; schedule() refuses requests without one before they reach the map.
        const WeeklyTrigger& t = *reminder.request.trigger;
        Date next = Calendar::current().nextDate(loop.clock().now(), t.weekday, t.hour, t.minute);
        // The callback gets a copy of the identifier, not a reference to the entry, which may be
        // erased before the timer fires.
        std::string id = reminder.request.identifier;
        reminder.timer = loop.atWallTime(next, [this, id] { fire(id); });
    }

    void fire(const std::string& identifier) {
        auto it = inProcess.find(identifier);
        if (it == inProcess.end()) return;
        // Copied because delivery may erase or replace the map entry.
        NotificationRequest shown = it->second.request;
        arm(it->second);  // next week's, before delivering: delivery may change the reminders
        // Without its trigger the request means "show now"; with it, the receiver would take it
        // for a reminder to schedule.
        shown.trigger.reset();
        owner->deliver(shown);
    }
};

SystemdReminderScheduler::SystemdReminderScheduler(RunLoop& loop, ProcessRunning& runner)
    : SystemdReminderScheduler(loop, runner, Options{}) {}

SystemdReminderScheduler::SystemdReminderScheduler(RunLoop& loop, ProcessRunning& runner, Options options)
    : impl_(std::make_shared<Impl>(loop, runner, std::move(options), this)) {}

SystemdReminderScheduler::~SystemdReminderScheduler() {
    impl_->alive.reset();
    impl_->inProcess.clear();
    // Blocks until the queue is empty, and must come while Impl still stands, since the tasks use
    // its members. With a caller-supplied background there is no worker and this does nothing.
    impl_->worker.reset();  // finishes the queued work
}

void SystemdReminderScheduler::schedule(NotificationRequest request) {
    // The identifier becomes a file name and a systemctl argument, so it is checked before any
    // work is queued.
    if (!request.trigger || !isValidNotificationIdentifier(request.identifier)) {
        logError("reminder dropped: it needs a trigger and a plain identifier, not \"" + request.identifier + "\"");
        return;
    }
    // The task shares ownership of Impl, which therefore lasts as long as any queued task.
    auto impl = impl_;
    impl->background([impl, request = std::move(request)]() mutable {
        if (impl->decideMode() == Mode::systemd) {
            impl->writeUnits(request);
            return;
        }
        impl->toMain([impl, request = std::move(request)]() mutable {
            // Copied first, because the request is moved from before arm() runs. An existing entry
            // is reused, so scheduling the same identifier again replaces its request and timer.
            std::string id = request.identifier;
            auto& reminder = impl->inProcess[id];
            reminder.request = std::move(request);
            impl->arm(reminder);
        });
    });
}

void SystemdReminderScheduler::remove(std::vector<std::string> identifiers) {
    // Invalid identifiers are dropped silently; schedule() never accepts them, so no reminder can
    // carry one.
    std::erase_if(identifiers, [](const std::string& id) { return !isValidNotificationIdentifier(id); });
    if (identifiers.empty()) return;
    auto impl = impl_;
    impl->background([impl, identifiers = std::move(identifiers)] {
        // Files left from a run that had a service manager go either way, so that a reminder
        // switched off never comes back.
        bool managed = impl->decideMode() == Mode::systemd;
        impl->removeUnits(identifiers, managed);
        if (managed) return;
        impl->toMain([impl, identifiers] {
            for (const auto& id : identifiers) impl->inProcess.erase(id);
        });
    });
}

void SystemdReminderScheduler::pending(std::function<void(std::vector<NotificationRequest>)> completion) {
    auto impl = impl_;
    impl->background([impl, completion = std::move(completion)]() mutable {
        if (impl->decideMode() == Mode::systemd) {
            // The units are read here, on the background side, while the task is being built; only
            // the finished list crosses to the main loop.
            impl->toMain([found = impl->readUnits(), completion = std::move(completion)] { completion(found); });
            return;
        }
        impl->toMain([impl, completion = std::move(completion)] {
            std::vector<NotificationRequest> found;
            // Map order gives the same ordering by identifier as readUnits().
            for (const auto& [id, reminder] : impl->inProcess) found.push_back(reminder.request);
            completion(found);
        });
    });
}

// Stays undecided until the main loop has run the task posted by decideMode().
SystemdReminderScheduler::Mode SystemdReminderScheduler::mode() const { return impl_->mainMode; }

} // namespace orvane::platform::notify

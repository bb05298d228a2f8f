#pragma once

// Watches the main thread from a thread of its own. When the main thread stops answering, the menu
// and every window of the program freeze and the user has no way left to quit: the watchdog finds
// such a hang and hands it to `onHang`, which ends the process and, within a budget, starts a
// fresh copy that is told it was restarted after a hang.

#include "platform/foundation/Date.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane::platform {
class RunLoop;
}

namespace orvane {

class MainThreadHangWatchdog {
public:
    struct Configuration {
        // The main loop in one turn this long while the main thread did almost no work: blocked.
        double blockedLimit = 20;
        // The main loop in one turn this long, whatever the main thread did: busy.
        double busyLimit = 180;
        // The watch thread's pause between two checks.
        double pollInterval = 1.0;
        // A hang found while a debugger traces the process is not reported.
        bool ignoresHangsWhileDebugging = true;
    };

    struct Hang {
        enum class Kind {
            blocked,  // unanswered, and the main thread did almost nothing (a dead-lock or a wait)
            busy,     // unanswered long enough to count whatever the main thread does
        };
        Kind kind = Kind::blocked;
        double unansweredFor = 0;  // seconds
        bool operator==(const Hang&) const = default;
        static Hang blocked(double seconds) { return {Kind::blocked, seconds}; }
        static Hang busy(double seconds) { return {Kind::busy, seconds}; }
    };

    // What the watch thread reads and how it waits. Empty members take the system's: the
    // monotonic clock (it stops while the machine sleeps, so a suspend is no hang), the CPU-time
    // clock of the thread that called `start`, a TracerPid in /proc/self/status, and a sleep.
    // All of them are called on the watch thread.
    struct Probes {
        std::function<double()> uptime;
        std::function<std::optional<double>()> mainThreadCPUTime;
        std::function<bool()> isTraced;
        std::function<void(double seconds)> sleep;
    };

    // What a relaunch needs, prepared before the watch starts so that the hang path looks nothing
    // up: the user defaults file and a temporary file of the watchdog's own beside it, and the
    // argv of the new copy (the program's executable, "--recovered-from-hang").
    struct RelaunchPlan {
        std::filesystem::path defaultsFile;
        std::filesystem::path temporaryFile;
        std::vector<std::string> arguments;
        // For `defaultsFile` ($XDG_CONFIG_HOME/Kestrune/defaults.json when empty) and `executable`
        // (the running one when empty).
        static RelaunchPlan make(std::filesystem::path defaultsFile = {}, std::filesystem::path executable = {});
    };

    static constexpr const char* recoveredFromHangArgument = "--recovered-from-hang";
    static constexpr const char* relaunchTimesKey = "hangRecovery.relaunchTimes";
    // The thread's name as the program knows it; the kernel keeps 15 bytes ("ORVANE watchdog").
    static constexpr const char* threadName = "ORVANE main-thread watchdog";
    static constexpr const char* kernelThreadName = "ORVANE watchdog";

    // Watches `mainLoop`'s progress; its thread must be the one that calls `start`.
    explicit MainThreadHangWatchdog(platform::RunLoop& mainLoop);
    MainThreadHangWatchdog(platform::RunLoop& mainLoop, Configuration configuration, Probes probes = {});
    // Ends the watch thread (and waits for it) if it still runs.
    ~MainThreadHangWatchdog();
    MainThreadHangWatchdog(const MainThreadHangWatchdog&) = delete;
    MainThreadHangWatchdog& operator=(const MainThreadHangWatchdog&) = delete;

    // Called once, on the watch thread, with the lock released, when a hang is found. Set it
    // before `start`.
    std::function<void(const Hang&)> onHang;

    // Starts watching (a second call does nothing); main thread. The watch ends only after a
    // reported hang (or with the watchdog).
    void start();
    const Configuration& configuration() const { return configuration_; }
    bool isRunning() const;

    // Whether one more relaunch fits in the budget, at most three within any 900 seconds, and if
    // so records it. The history is read from the defaults file on disk and written back without
    // any lock the program holds, so it works while the main thread hangs inside the user
    // defaults; a damaged history reads as empty.
    static bool consumeRelaunchBudget(platform::Date now, const RelaunchPlan& plan);
    // Starts the new copy in a session of its own, with no shell, its standard streams on
    // /dev/null and nothing else inherited; waits for nothing. Returns its process id, or -1 (with
    // the reason) when it cannot be started.
    static int spawnRelaunch(const RelaunchPlan& plan, std::string* error = nullptr);

private:
    struct State;
    static void watch(std::shared_ptr<State> state);

    Configuration configuration_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace orvane

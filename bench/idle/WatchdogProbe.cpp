// What the hang watchdog costs the running program. Starts the program of this build at rest on a
// private X server and session bus (ProgramUnderProbe.h), lets it settle for 20 s, then reads for
// 60 s, from /proc, the watchdog thread's CPU time (the scheduler's nanoseconds, schedstat, and the
// user + system ticks of stat) and how often it and the main thread were switched in (voluntary
// switches: each is a wake-up from a wait). Prints them for the minute and per wake-up of the
// watchdog, and the main thread's CPU and wake-ups (those of its own timers: the watch reads the
// main loop's progress and wakes it for nothing). Run by hand in Release (scripts/bench
// watchdog_probe), pinned to one core to compare two builds; not a test.

#include "ProgramUnderProbe.h"

#include "app/services/MainThreadHangWatchdog.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace orvane;
using namespace orvane::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto settle = std::chrono::seconds(20);
constexpr auto sampling = std::chrono::seconds(60);

std::filesystem::path taskFolder(pid_t pid, pid_t thread) {
    return "/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread);
}

// The thread of `pid` the kernel knows by `name`.
std::optional<pid_t> threadNamed(pid_t pid, const std::string& name) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) return pid_t(std::stol(task.path().filename().string()));
    }
    return std::nullopt;
}

// What /proc says of one thread at one moment.
struct ThreadReading {
    double cpu = 0;          // schedstat, seconds
    double tickCPU = 0;      // stat's utime + stime, seconds
    long wakeUps = 0;        // voluntary context switches
    long preemptions = 0;    // involuntary ones

    static ThreadReading of(pid_t pid, pid_t thread) {
        ThreadReading r;
        auto folder = taskFolder(pid, thread);
        r.cpu = cpuSeconds(pid, thread);
        std::ifstream stat(folder / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // Fields after the name, which ends at the last ")": state is field 3, utime 14, stime 15.
        auto close = text.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(text.substr(close + 2));
            std::string field;
            unsigned long long utime = 0, stime = 0;
            for (int i = 3; i <= 15 && fields >> field; ++i) {
                if (i == 14) utime = std::stoull(field);
                if (i == 15) stime = std::stoull(field);
            }
            r.tickCPU = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
        }
        std::ifstream status(folder / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:")) r.wakeUps = std::stol(line.substr(line.find(':') + 1));
            if (line.starts_with("nonvoluntary_ctxt_switches:")) r.preemptions = std::stol(line.substr(line.find(':') + 1));
        }
        return r;
    }
};

} // namespace

int main() {
    Home home;
    home.fill(false);
    ProgramUnderProbe program(home);
    if (!program.started()) return 1;
    pid_t pid = program.pid;
    auto started = Clock::now();
    while (Clock::now() - started < settle) poll(nullptr, 0, 200);
    auto watchdog = threadNamed(pid, MainThreadHangWatchdog::kernelThreadName);
    if (!watchdog) {
        std::fprintf(stderr, "watchdog_probe: the program has no thread named \"%s\"\n", MainThreadHangWatchdog::kernelThreadName);
        return 1;
    }
    auto watchBefore = ThreadReading::of(pid, *watchdog), mainBefore = ThreadReading::of(pid, pid);
    auto from = Clock::now();
    while (Clock::now() - from < sampling) poll(nullptr, 0, 500);
    double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    auto watchAfter = ThreadReading::of(pid, *watchdog), mainAfter = ThreadReading::of(pid, pid);

    double perMinute = 60 / seconds;
    double cpu = (watchAfter.cpu - watchBefore.cpu) * perMinute;
    double ticks = (watchAfter.tickCPU - watchBefore.tickCPU) * perMinute;
    long wakeUps = watchAfter.wakeUps - watchBefore.wakeUps;
    long preempted = watchAfter.preemptions - watchBefore.preemptions;
    long mainWakeUps = mainAfter.wakeUps - mainBefore.wakeUps;
    std::printf("watchdog thread: %.3f ms a minute (schedstat), %.0f ms (stat ticks), %.1f wake-ups a minute, %ld preempted\n",
                cpu * 1e3, ticks * 1e3, double(wakeUps) * perMinute, preempted);
    std::printf("a wake-up: %.1f us of the watchdog thread\n", wakeUps > 0 ? (watchAfter.cpu - watchBefore.cpu) / double(wakeUps) * 1e6 : 0.0);
    std::printf("main thread: %.3f ms a minute, %.1f wake-ups a minute\n", (mainAfter.cpu - mainBefore.cpu) * perMinute * 1e3,
                double(mainWakeUps) * perMinute);
    return 0;
}

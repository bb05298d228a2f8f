// What one wake-up of the hang watchdog costs. The watch thread's pause is the benchmark's own
// (it hands the thread back at once), so a pass is timed alone, on the watch thread's CPU clock:
// from the end of one pause to the start of the next, with the real clocks and the real main
// loop, whose progress the pass reads. The main loop's turn between two passes is timed on the
// main thread: the watch asks nothing of it. AnsweringPassAfterAPause is the same pass when the
// thread has slept first, as it does in the program. The timed waits are the floor below all of
// it: what waking from a timed wait costs a thread that does nothing else, the price of any watch
// that polls.

#include "app/services/MainThreadHangWatchdog.h"
#include "platform/runloop/MainRunLoop.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <semaphore>
#include <semaphore.h>
#include <thread>

namespace {

using namespace orvane;

double threadCPU() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A watchdog whose pauses the benchmark ends: `pass()` lets the watch thread run one pass and
// returns the CPU it took.
struct SteppedWatchdog {
    platform::MainRunLoop loop;
    std::binary_semaphore resume{0}, paused{0};
    std::atomic<bool> finishing{false};
    double resumedAt = 0, passCPU = 0;  // the watch thread's, read after `paused`
    MainThreadHangWatchdog watchdog;

    SteppedWatchdog() : watchdog(loop, {.blockedLimit = 1e9, .busyLimit = 1e9, .pollInterval = 1.0}, probes(*this)) {
        watchdog.start();
        paused.acquire();  // the loop's progress so far is read
    }
    // The system's clocks; the pause is the benchmark's.
    static MainThreadHangWatchdog::Probes probes(SteppedWatchdog& self) {
        MainThreadHangWatchdog::Probes probes;
        probes.sleep = [&self](double) {
            if (self.finishing) return;
            self.passCPU = threadCPU() - self.resumedAt;
            self.paused.release();
            self.resume.acquire();
            self.resumedAt = threadCPU();
        };
        return probes;
    }
    ~SteppedWatchdog() {
        finishing = true;
        resume.release();
    }
    double pass() {
        resume.release();
        paused.acquire();
        return passCPU;
    }
    // The main loop's turn; returns the main thread's CPU for it.
    double answer() {
        double before = threadCPU();
        loop.runOnce(0);
        return threadCPU() - before;
    }
};

// The main loop turns between every two passes, as it does while the program is healthy: every
// pass reads its progress and the clocks.
void AnsweringPass(benchmark::State& state) {
    SteppedWatchdog stepped;
    stepped.answer();
    double mainCPU = 0;
    for (auto _ : state) {
        state.SetIterationTime(stepped.pass());
        mainCPU += stepped.answer();
    }
    state.counters["main_turn_us"] = benchmark::Counter(mainCPU * 1e6 / double(state.iterations()));
}
BENCHMARK(AnsweringPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same with the watch thread idle for 200 ms before each pass, as it is for a second in the
// program: what the pass touches has to be brought back first (caches, and on a virtual machine
// the translations of its pages), which costs more than its work.
void AnsweringPassAfterAPause(benchmark::State& state) {
    SteppedWatchdog stepped;
    stepped.answer();
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        state.SetIterationTime(stepped.pass());
        stepped.answer();
    }
}
BENCHMARK(AnsweringPassAfterAPause)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

// The main loop does not turn: every pass reads the clocks and classifies.
void CheckPass(benchmark::State& state) {
    SteppedWatchdog stepped;
    for (auto _ : state) state.SetIterationTime(stepped.pass());
    stepped.answer();
}
BENCHMARK(CheckPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A thread that wakes from a timed wait (1 ms, or a second as the watch thread does) and waits
// again, on its own CPU clock: on a semaphore, as the watch thread pauses, and on a condition
// variable, whose mutex, taken back after the wait, costs one more system call to give up.
void TimedWaitOnASemaphore(benchmark::State& state) {
    sem_t never;
    sem_init(&never, 0, 0);
    for (auto _ : state) {
        double before = threadCPU();
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        long nanoseconds = until.tv_nsec + state.range(0) * 1'000'000;
        until.tv_sec += nanoseconds / 1'000'000'000;
        until.tv_nsec = nanoseconds % 1'000'000'000;
        sem_clockwait(&never, CLOCK_MONOTONIC, &until);
        state.SetIterationTime(threadCPU() - before);
    }
    sem_destroy(&never);
}
BENCHMARK(TimedWaitOnASemaphore)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(1);
BENCHMARK(TimedWaitOnASemaphore)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(1000)->Iterations(15);

void TimedWaitOnAConditionVariable(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable never;
    for (auto _ : state) {
        double before = threadCPU();
        {
            std::unique_lock lock(mutex);
            never.wait_for(lock, std::chrono::milliseconds(state.range(0)));
        }
        state.SetIterationTime(threadCPU() - before);
    }
}
BENCHMARK(TimedWaitOnAConditionVariable)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(1);
BENCHMARK(TimedWaitOnAConditionVariable)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(1000)->Iterations(15);

} // namespace

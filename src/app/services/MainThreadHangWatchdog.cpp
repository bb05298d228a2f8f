#include "app/services/MainThreadHangWatchdog.h"

#include "platform/foundation/DefaultsText.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/RunLoop.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>

namespace orvane {

namespace {

constexpr double relaunchWindow = 900;
constexpr std::size_t relaunchesPerWindow = 3;

std::optional<double> threadCPUTime(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return std::nullopt;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A debugger or tracer attached to the process shows as a non-zero TracerPid.
bool processIsTraced() {
    auto status = platform::paths::readFile("/proc/self/status");
    if (!status) return false;
    auto at = status->find("TracerPid:");
    if (at == std::string::npos) return false;
    return std::strtol(status->c_str() + at + std::strlen("TracerPid:"), nullptr, 10) != 0;
}

} // namespace

struct MainThreadHangWatchdog::State {
    platform::RunLoop& loop;
    Configuration configuration;
    Probes probes;
    std::function<void(const Hang&)> onHang;

    std::mutex lock;
    bool isRunning = false;
    std::optional<clockid_t> mainThreadClock;
    // Ends a pause early when the watchdog goes away. A semaphore rather than a condition
    // variable: a pause that runs its time out is then one system call. A condition variable
    // takes its mutex back marked as wanted by others, and unlocking it costs a second call, at
    // every wake-up, that wakes nobody.
    sem_t stopped;

    State(platform::RunLoop& l, Configuration c) : loop(l), configuration(c) { sem_init(&stopped, 0, 0); }
    ~State() { sem_destroy(&stopped); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void pause(double seconds) {
        if (probes.sleep) return probes.sleep(seconds);
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        double whole = std::floor(seconds);
        until.tv_sec += static_cast<time_t>(whole);
        until.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
        if (until.tv_nsec >= 1'000'000'000) {
            until.tv_sec += 1;
            until.tv_nsec -= 1'000'000'000;
        }
        while (sem_clockwait(&stopped, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {}
    }
};

MainThreadHangWatchdog::RelaunchPlan MainThreadHangWatchdog::RelaunchPlan::make(std::filesystem::path defaultsFile,
                                                                              std::filesystem::path executable) {
    RelaunchPlan plan;
    plan.defaultsFile = defaultsFile.empty() ? platform::paths::configDirectory() / platform::UserDefaults::fileName : std::move(defaultsFile);
    plan.temporaryFile = plan.defaultsFile;
    plan.temporaryFile += ".relaunch-budget.tmp";
    if (executable.empty()) executable = platform::paths::executablePath();
    plan.arguments = {executable.string(), recoveredFromHangArgument};
    return plan;
}

MainThreadHangWatchdog::MainThreadHangWatchdog(platform::RunLoop& mainLoop)
    : MainThreadHangWatchdog(mainLoop, Configuration{}, Probes{}) {}

MainThreadHangWatchdog::MainThreadHangWatchdog(platform::RunLoop& mainLoop, Configuration configuration, Probes probes)
    : configuration_(configuration), state_(std::make_shared<State>(mainLoop, configuration)) {
    state_->probes = std::move(probes);
}

MainThreadHangWatchdog::~MainThreadHangWatchdog() {
    {
        std::lock_guard guard(state_->lock);
        state_->isRunning = false;
    }
    sem_post(&state_->stopped);
    if (thread_.joinable()) thread_.join();
}

bool MainThreadHangWatchdog::isRunning() const {
    std::lock_guard guard(state_->lock);
    return state_->isRunning;
}

void MainThreadHangWatchdog::start() {
    {
        std::lock_guard guard(state_->lock);
        if (state_->isRunning || thread_.joinable()) return;
        state_->isRunning = true;
        if (!state_->mainThreadClock) {
            clockid_t clock;
            if (pthread_getcpuclockid(pthread_self(), &clock) == 0) state_->mainThreadClock = clock;
        }
    }
    auto& probes = state_->probes;
    if (!probes.uptime) probes.uptime = [] { return platform::SystemClock::shared().monotonic(); };
    if (!probes.mainThreadCPUTime) {
        auto clock = state_->mainThreadClock;
        probes.mainThreadCPUTime = [clock]() -> std::optional<double> {
            return clock ? threadCPUTime(*clock) : std::nullopt;
        };
    }
    if (!probes.isTraced) probes.isTraced = processIsTraced;
    state_->onHang = onHang;
    thread_ = std::thread(watch, state_);
    pthread_setname_np(thread_.native_handle(), kernelThreadName);
}

void MainThreadHangWatchdog::watch(std::shared_ptr<State> state) {
    const Configuration& c = state->configuration;
    Probes& probes = state->probes;
    const platform::RunLoop& loop = state->loop;
    // The main loop answers when it has begun a turn since the last look, or waits for its next
    // event: read, not asked, so a main thread that answers is never woken for the watch. Nested
    // loops (alerts, menus) turn and wait too, so a modal wait is no hang.
    std::uint64_t turns = loop.turnsBegun();
    double since = probes.uptime();
    std::optional<double> baseline = probes.mainThreadCPUTime();
    for (;;) {
        state->pause(c.pollInterval);
        {
            std::lock_guard guard(state->lock);
            if (!state->isRunning) return;
        }
        std::uint64_t begun = loop.turnsBegun();
        if (begun != turns || loop.isWaiting()) {
            turns = begun;
            since = probes.uptime();
            baseline = probes.mainThreadCPUTime();
            continue;
        }
        double unanswered = probes.uptime() - since;
        std::optional<double> used;
        if (baseline)
            if (auto now = probes.mainThreadCPUTime()) used = *now - *baseline;
        std::optional<Hang> hang;
        if (unanswered >= c.busyLimit) hang = Hang::busy(unanswered);
        else if (used && unanswered >= c.blockedLimit && *used < 0.1 * unanswered) hang = Hang::blocked(unanswered);
        // Under a debugger a stopped main thread is the person debugging, not a hang: the turn
        // stays unfinished and is reported after the debugger lets go.
        if (hang && !(c.ignoresHangsWhileDebugging && probes.isTraced())) {
            {
                std::lock_guard finished(state->lock);
                if (!state->isRunning) return;
                state->isRunning = false;
            }
            if (state->onHang) state->onHang(*hang);
            return;
        }
    }
}

bool MainThreadHangWatchdog::consumeRelaunchBudget(platform::Date now, const RelaunchPlan& plan) {
    // Read from disk, not through the program's user defaults: the main thread may hang inside
    // them holding their lock.
    // Through a link, at its target (the person's dotfiles folder), the temporary file beside it.
    std::filesystem::path file = platform::paths::linkTarget(plan.defaultsFile);
    std::filesystem::path temporary = plan.temporaryFile;
    if (file != plan.defaultsFile) temporary = std::filesystem::path(file) += ".relaunch-budget.tmp";
    std::map<std::string, Json> defaults;
    if (auto text = platform::paths::readFile(file, platform::UserDefaults::maximumFileBytes)) {
        // Read as a launch reads it: what the file holds whole is kept, and a damaged file is kept
        // aside, as the user defaults keep it, never written over.
        platform::DefaultsText read = platform::DefaultsText::read(std::move(*text));
        if (!read.problem.empty() && !platform::paths::keepAside(file, file)) return false;
        defaults = std::move(read.values);
    }
    std::vector<double> history;
    if (auto stored = defaults.find(relaunchTimesKey); stored != defaults.end() && stored->second.is_array()) {
        for (const auto& entry : stored->second) {
            if (!entry.is_number()) {
                history.clear();
                break;
            }
            history.push_back(entry.get<double>());
        }
    }
    const double seconds = now.unixSeconds();
    std::vector<double> recent;
    for (double entry : history)
        if (seconds - entry < relaunchWindow) recent.push_back(entry);  // future entries stay
    if (recent.size() >= relaunchesPerWindow) return false;
    recent.push_back(seconds);
    Json times = Json::array();
    for (double entry : recent) times.push_back(entry);
    defaults[relaunchTimesKey] = std::move(times);
    // A relaunch that cannot be recorded is not made: unrecorded, a program that hangs at once
    // would restart itself without end.
    return platform::paths::writeFileAtomically(file, platform::DefaultsText::write(defaults), temporary);
}

int MainThreadHangWatchdog::spawnRelaunch(const RelaunchPlan& plan, std::string* error) {
    if (plan.arguments.empty() || plan.arguments.front().empty()) {
        if (error) *error = "the program's own executable is unknown";
        return -1;
    }
    // A session of its own, so it outlives this process and its terminal; default signal handling
    // and nothing blocked, whatever the watch thread has.
    return platform::spawnDetached(plan.arguments, {}, error);
}

} // namespace orvane
